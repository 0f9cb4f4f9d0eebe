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

// One glyph for laying text out glyph by glyph, placed as the line renderer places it: in a
// line whose left edge is the pen's start, a glyph's pixels begin `left` pixels right of its pen
// position, its ink box (`pixels`, top row first, white glyph over an optional black rim) `inkX`,
// `inkY` pixels right of and below that. Pens stand where PenPositions says; a line is as wide as
// its last pen plus that glyph's `advance`, or its furthest `right`, whichever is further.
struct GlyphPixels {
    int advance = 0, left = 0, right = 0;
    int inkX = 0, inkY = 0;
    int lineHeight = 0;  // the height of a line of this font, size and rim
    TextPixels pixels;   // empty for a glyph without ink (a space)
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

    // The glyph of one code point at the size, with the dark rim of outlined text when `outline`
    // (as Render makes an outlined line), from the symbols font when `symbols` (as PenPositions
    // says for the text). Null when the font is missing.
    std::unique_ptr<GlyphPixels> RenderGlyph(char32_t codePoint, float pixelHeight, bool bold, bool outline,
                                             bool symbols = false);
    // Where each code point of a line of `text` has its pen, in pixels from the line's left edge,
    // as the line renderer shapes it (kerning included); `symbols` is set when the symbols font
    // draws the text. Empty when the font is missing.
    std::vector<int> PenPositions(const std::string& text, float pixelHeight, bool bold, bool& symbols);
    // Rim width in pixels of outlined text at a point size.
    static int Rim(int points) { return points / 12 > 1 ? points / 12 : 1; }

private:
    TTF_Font* Font(int points, bool bold, bool symbols);
    TTF_Font* FontFor(const std::string& text, int points, bool bold);
    std::map<int, TTF_Font*> _fonts;
    bool _failed = false;
    bool _symbolsFailed = false;
    bool _owned = false;
};

}  // namespace platform
