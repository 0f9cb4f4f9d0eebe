#pragma once
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace platform {

// Simple rich text of UI texts: <b>..</b> and <color=#rrggbb>..</color> (also #rrggbbaa and the
// names white, black, red, green, blue, yellow), nested. A tag that is not one of these, or a
// closing tag with nothing open, is shown as written. '\n' breaks lines.
class RichText {
public:
    struct Run {
        std::string text;
        Color color;
        bool bold = false;
    };
    using Line = std::vector<Run>;
    // `base` is the colour and weight outside every tag; a tag's colour keeps base's alpha.
    static std::vector<Line> Parse(const std::string& text, Color base, bool bold);
};

}  // namespace platform
