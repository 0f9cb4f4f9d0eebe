#include "platform/window/FontCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace platform {

namespace {
// League Spartan as tools/fonts/subset-fonts.py leaves it: a line is this many times its point size.
constexpr float kLineToPoints = 1.0f / 1.1f;

// The display font in its two weights, and the symbols it lacks (the sound and close icons).
std::filesystem::path FontFile(bool bold, bool symbols) {
    const char* name = symbols ? "DejaVuSans-Bold-Symbols.ttf"
                       : bold  ? "LeagueSpartan-ExtraBold.otf"
                               : "LeagueSpartan-Medium.otf";
    std::filesystem::path local = Resources::Root() / "fonts" / name;
    if (std::filesystem::exists(local)) return local;
    if (symbols) return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    return std::filesystem::path("/usr/share/fonts/opentype/league-spartan") / name;
}

// Whether every character of the UTF-8 text has a glyph in the font.
bool Holds(TTF_Font* font, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        Uint32 c = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (int k = 1; k <= extra && i + static_cast<size_t>(k) < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3Fu);
        i += static_cast<size_t>(extra) + 1;
        if (!TTF_GlyphIsProvided32(font, c)) return false;
    }
    return true;
}

// Copies an ARGB8888 surface into RGBA bytes.
void CopyArgb(SDL_Surface* s, TextPixels& out) {
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
        unsigned char* dst = out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w) * 4;
        for (int x = 0; x < s->w; ++x) {
            Uint32 p = row[x];
            dst[4 * x] = static_cast<unsigned char>(p >> 16);
            dst[4 * x + 1] = static_cast<unsigned char>(p >> 8);
            dst[4 * x + 2] = static_cast<unsigned char>(p);
            dst[4 * x + 3] = static_cast<unsigned char>(p >> 24);
        }
    }
}

// An outlined line or glyph: its black rim, drawn with the font's outline on, and the white fill
// over it moved by the rim's width right and down. Keeps the fill alone when no rim could be drawn.
template <class RenderRim>
SDL_Surface* OverRim(TTF_Font* font, int rim, SDL_Surface* fill, RenderRim renderRim) {
    TTF_SetFontOutline(font, rim);
    SDL_Surface* back = renderRim();
    TTF_SetFontOutline(font, 0);
    if (!back) return fill;
    SDL_Rect at{rim, rim, fill->w, fill->h};
    SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(fill, nullptr, back, &at);
    SDL_FreeSurface(fill);
    return back;
}
}  // namespace

// TTF_Init and TTF_Quit count their calls, so each cache holds the library for as long as it
// lives, whatever order caches go in.
FontCache::FontCache() {
    if (TTF_Init() == 0) _owned = true;
    else Log::Error(std::string("Text rendering cannot start: ") + TTF_GetError());
}

FontCache::~FontCache() {
    // Fonts must be closed before TTF_Quit; failed openings are stored as null and skipped.
    for (auto& [k, f] : _fonts)
        if (f) TTF_CloseFont(f);
    if (_owned) TTF_Quit();
}

int FontCache::Points(float pixelHeight) {
    // A height from data may be anything: keep the size a font can be opened at.
    const float points = pixelHeight > 1 ? std::min(pixelHeight * kLineToPoints, 4096.0f) : 1.0f;
    // 28 pixels / 1.164 is 24.05, so 24 points. NaN fails the comparison above and gives 1.
    return std::max(1, static_cast<int>(std::lround(points)));
}

TTF_Font* FontCache::Font(int points, bool bold, bool symbols) {
    int k = points * 4 + (bold ? 1 : 0) + (symbols ? 2 : 0);
    auto it = _fonts.find(k);
    if (it != _fonts.end()) return it->second;
    TTF_Font* f = nullptr;
    bool& failed = symbols ? _symbolsFailed : _failed;
    if (!failed) {
        f = TTF_OpenFont(FontFile(bold, symbols).string().c_str(), points);
        if (!f) {
            failed = true;
            Log::Error("Font " + FontFile(bold, symbols).string() + " cannot be opened: " + TTF_GetError());
        }
    }
    _fonts[k] = f;
    return f;
}

TTF_Font* FontCache::FontFor(const std::string& text, int points, bool bold) {
    TTF_Font* font = Font(points, bold, false);
    if (!font || Holds(font, text)) return font;
    // A text the display font cannot spell whole is drawn in the symbols font, if that can.
    TTF_Font* symbols = Font(points, bold, true);
    return symbols && Holds(symbols, text) ? symbols : font;
}

Vec2 FontCache::Measure(const std::string& text, float pixelHeight, bool bold) {
    if (text.empty()) return {0, pixelHeight};
    TTF_Font* font = FontFor(text, Points(pixelHeight), bold);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
        return {pixelHeight * 0.55f * static_cast<float>(text.size()), pixelHeight};
    return {static_cast<float>(w), static_cast<float>(h)};
}

std::unique_ptr<TextPixels> FontCache::Render(const std::string& text, float pixelHeight, bool bold, bool outline) {
    int points = Points(pixelHeight);
    TTF_Font* font = FontFor(text, points, bold);
    if (!font || text.empty()) return nullptr;
    SDL_Surface* fill = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!fill) return nullptr;
    SDL_Surface* surface = fill;
    if (outline) {
        surface = OverRim(font, Rim(points), fill,
                          [&] { return TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{0, 0, 0, 255}); });
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!argb) return nullptr;
    auto out = std::make_unique<TextPixels>();
    CopyArgb(argb, *out);
    SDL_FreeSurface(argb);
    out->packed.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
    for (size_t i = 0; i < out->packed.size(); ++i) {
        const unsigned char* q = &out->rgba[4 * i];
        out->packed[i] = static_cast<std::uint32_t>(q[0]) | (static_cast<std::uint32_t>(q[1]) << 8) |
                         (static_cast<std::uint32_t>(q[2]) << 16) | (static_cast<std::uint32_t>(q[3]) << 24);
    }
    out->ink.assign(static_cast<size_t>(out->height), {0, 0});
    for (int y = 0; y < out->height; ++y) {
        const unsigned char* row = out->rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(out->width) * 4;
        int first = out->width, last = 0;
        for (int x = 0; x < out->width; ++x)
            if (row[4 * x + 3]) first = std::min(first, x), last = x + 1;
        if (last > first) out->ink[static_cast<size_t>(y)] = {first, last};
    }
    return out;
}

// A line's width is its start (how far its first glyph reaches left of the pen) plus the furthest
// its last glyph reaches, so a prefix's width less the width its last glyph has alone (less that
// glyph's own reach left) is where that glyph's pen stands in the line.
std::vector<int> FontCache::PenPositions(const std::string& text, float pixelHeight, bool bold, bool& symbols) {
    std::vector<int> pens;
    const int points = Points(pixelHeight);
    TTF_Font* font = FontFor(text, points, bold);
    symbols = font && font != Font(points, bold, false);
    if (!font) return pens;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        const size_t end = std::min(text.size(), i + static_cast<size_t>(extra) + 1);
        int prefix = 0, alone = 0, h = 0, minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        const std::string glyph = text.substr(i, end - i);
        Uint32 c = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (size_t k = i + 1; k < end; ++k) c = (c << 6) | (static_cast<unsigned char>(text[k]) & 0x3Fu);
        TTF_SizeUTF8(font, text.substr(0, end).c_str(), &prefix, &h);
        TTF_SizeUTF8(font, glyph.c_str(), &alone, &h);
        TTF_GlyphMetrics32(font, c, &minX, &maxX, &minY, &maxY, &advance);
        pens.push_back(prefix - alone - std::min(0, minX));
        i = end;
    }
    return pens;
}

std::unique_ptr<GlyphPixels> FontCache::RenderGlyph(char32_t codePoint, float pixelHeight, bool bold, bool outline,
                                                    bool symbols) {
    int points = Points(pixelHeight);
    TTF_Font* font = Font(points, bold, symbols);
    if (!font) return nullptr;
    auto out = std::make_unique<GlyphPixels>();
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, codePoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return out;
    out->advance = advance;
    out->left = std::min(0, minX);
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, codePoint, SDL_Color{255, 255, 255, 255});
    if (outline && surface) {
        // As an outlined line is made: the rim, and the glyph over it moved by the rim's width
        // right and down. The rim's glyph is placed in a line where the plain one would be.
        surface = OverRim(font, Rim(points), surface,
                          [&] { return TTF_RenderGlyph32_Blended(font, codePoint, SDL_Color{0, 0, 0, 255}); });
    }
    if (!surface) return out;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!argb) return out;
    out->right = out->left + argb->w;
    out->lineHeight = argb->h;
    // The ink box: the glyph's surface is a whole line tall.
    int x0 = argb->w, x1 = 0, y0 = argb->h, y1 = 0;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if (row[x] >> 24) x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
    }
    if (x1 > x0 && y1 > y0) {
        SDL_Rect box{x0, y0, x1 - x0, y1 - y0};
        SDL_Surface* ink = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (ink) {
            SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(argb, &box, ink, nullptr);
            CopyArgb(ink, out->pixels);
            SDL_FreeSurface(ink);
            out->inkX = x0;
            out->inkY = y0;
        }
    }
    SDL_FreeSurface(argb);
    return out;
}

}  // namespace platform
