#pragma once
#include <string>

#include "platform/ui/Graphic.h"

namespace platform {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

// A UI text. Simple rich text: <b>..</b> and <color=#rrggbb>..</color>.
// Editor fields: text, fontSize (canvas pixels), alignment, bold, outline.
class Text : public Graphic {
public:
    void Fields(FieldVisitor& f) override;
    void Draw(DrawContext& ctx) override;
    const std::string& GetText() const { return _text; }
    void SetText(std::string t) { _text = std::move(t); }
    int FontSize() const { return _fontSize; }
    void SetFontSize(int s) { _fontSize = s; }
    TextAlign Alignment() const { return _alignment; }
    void SetAlignment(TextAlign a) { _alignment = a; }

private:
    std::string _text;
    int _fontSize = 28;
    TextAlign _alignment = TextAlign::Center;
    bool _bold = false;
    bool _outline = false;
};

}  // namespace platform
