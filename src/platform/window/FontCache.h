#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Vec2.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

// A rendered line of text: RGBA pixels, top row first; glyphs white, the optional rim black, so a
// tint colours the glyphs and leaves the rim dark.
struct TextPixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // The same pixels as R | G << 8 | B << 16 | A << 24, for blending a word at a time.
    std::vector<std::uint32_t> packed;
    // Per row, the columns [first, second) that hold any ink; blending skips the rest.
    std::vector<std::pair<int, int>> ink;
};

// The game's font (assets/fonts: League Spartan, medium and extra bold) at the sizes asked for; a
// text with a character it lacks (the sound and close icons) is drawn in the symbols font when
// that holds all of it. A font that cannot be opened logs one error; text then measures by
// estimate and renders nothing.
class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Point size whose line is `pixelHeight` tall.
    static int Points(float pixelHeight);
    Vec2 Measure(const std::string& text, float pixelHeight, bool bold);
    // Null when the font is missing or the text renders to nothing.
    std::unique_ptr<TextPixels> Render(const std::string& text, float pixelHeight, bool bold, bool outline);

private:
    TTF_Font* Font(int points, bool bold, bool symbols);
    TTF_Font* FontFor(const std::string& text, int points, bool bold);
    std::map<int, TTF_Font*> _fonts;
    bool _failed = false;
    bool _symbolsFailed = false;
    bool _owned = false;
};

}  // namespace platform
