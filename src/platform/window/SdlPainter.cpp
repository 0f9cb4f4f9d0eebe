#include "platform/window/SdlPainter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/SpriteLoader.h"
#include "platform/window/AtlasPacker.h"
#include "platform/window/TextLineCache.h"

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kMaxStampRadius = 64;
constexpr float kMaxTextPixels = 2048;
// 2048 texels a side is within what every WebGL and desktop driver offers.
constexpr int kAtlasSize = 2048;
// Sprites larger than this get a texture of their own rather than crowd out the glyphs.
constexpr int kMaxAtlasSprite = 512;
// A transparent border around every entry, so a rotated or scaled quad never samples a neighbour.
constexpr int kPad = 1;

SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(v > 0 ? std::min(v, 1.0f) * 255 + 0.5f : 0.0f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

int Segments(float radius) { return radius > 0 ? static_cast<int>(std::clamp(radius * 0.6f + 10, 12.0f, 72.0f)) : 12; }

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

std::uint32_t Packed(SDL_Color c) {
    return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.a} << 24);
}

// Code points of UTF-8 text; a malformed byte stands for itself, as U+FFFD would be drawn anyway.
void DecodeUtf8(const std::string& text, std::vector<char32_t>& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : b >= 0xc0 ? 1 : 0;
        char32_t cp = extra == 0 ? b : b & (0x3fu >> extra);
        size_t j = i + 1;
        for (int k = 0; k < extra && j < text.size() && (static_cast<unsigned char>(text[j]) & 0xc0) == 0x80; ++k, ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3fu);
        if (j - i != static_cast<size_t>(extra) + 1) cp = b;
        out.push_back(cp);
        i = j;
    }
}

void Arc(std::vector<Vec2>& out, Vec2 centre, float radius, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        out.push_back({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
    }
}
}  // namespace

// Everything a frame draws goes into one list of textured triangles over one atlas texture:
// shapes sample a white block of it, discs and rings their soft-edged masks, sprites and glyphs
// their pixels; the vertex colour tints each. The list is handed to the renderer once, at the
// end of the frame, so a frame is a clear and one geometry call whatever it shows. The atlas
// fills as new discs, sprites and glyphs are first drawn; when it is full the list so far is
// drawn, the atlas starts over, and what is drawn next is placed again.
struct SdlPainter::Impl {
    struct Entry {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // the pixels' corners, in texture coordinates
        int w = 0, h = 0;
    };
    struct Glyph {
        Entry ink;
        int advance = 0, left = 0, right = 0, inkX = 0, inkY = 0, lineHeight = 0;
    };
    // Where a text's glyphs stand, and in which font, by text, size and weight.
    struct Layout {
        std::vector<int> pens;
        bool symbols = false;
    };
    // The glyphs of one font, size, weight and rim; ASCII by index.
    struct Face {
        std::array<std::unique_ptr<Glyph>, 128> ascii;
        std::unordered_map<char32_t, std::unique_ptr<Glyph>> other;
    };

    SDL_Renderer* renderer;
    int width, height;
    size_t drawCalls = 0;
    size_t atlasStarts = 0;  // times the atlas started over since creation
    std::optional<std::chrono::steady_clock::time_point> glyphDeadline;
    bool textHeldBack = false;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // Text measures (the same as the software painter's) and the font the glyphs come from.
    TextLineCache lines;
    SDL_Texture* atlas = nullptr;
    bool atlasFailed = false;
    AtlasPacker packer{kAtlasSize};
    Entry white;
    std::map<std::pair<int, int>, Entry> discs;
    std::unordered_map<std::string, std::optional<Entry>> sprites;
    // Sprites too large for the atlas, each drawn from its own texture in a call of its own.
    std::unordered_map<std::string, SDL_Texture*> largeSprites;
    std::unordered_map<int, Face> faces;
    std::vector<char32_t> codePoints;
    std::vector<const Glyph*> line;  // the glyphs of the text being drawn
    std::unordered_map<std::string, Layout> layouts;
    std::string layoutKey;
    std::vector<unsigned char> scratch;

    // Turns an upward y into SDL's downward one: at height 960, y = 0 becomes 960, the bottom
    // edge.
    float FlipY(float y) const { return static_cast<float>(height) - y; }

    void Flush() {
        if (indices.empty() || !atlas) {
            vertices.clear();
            indices.clear();
            return;
        }
        ++drawCalls;
        SDL_RenderGeometry(renderer, atlas, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        vertices.clear();
        indices.clear();
    }

    // --- the atlas

    bool EnsureAtlas() {
        if (atlas) return true;
        if (atlasFailed) return false;
        atlas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kAtlasSize, kAtlasSize);
        if (!atlas) {
            atlasFailed = true;
            Log::Error(std::string("The drawing atlas cannot be made: ") + SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(atlas, SDL_ScaleModeNearest);
        StartAtlas();
        return true;
    }

    // Forgets every entry (drawing what was queued with them first) and places the white block.
    void StartAtlas() {
        Flush();
        ++atlasStarts;
        packer.Clear();
        discs.clear();
        sprites.clear();
        faces.clear();
        labels.clear();
        std::vector<unsigned char> block(4 * 4 * 4, 255);
        white = *Upload(block.data(), 4, 4);
        // The block's middle: every sample of a shape falls inside it.
        const float c = (white.u0 + white.u1) / 2, m = (white.v0 + white.v1) / 2;
        white = {c, m, c, m, 0, 0};
    }

    // Places `w` x `h` RGBA pixels (top row first) with their transparent border, starting the
    // atlas over when it is full; nothing when the atlas cannot hold them at all.
    std::optional<Entry> Upload(const unsigned char* rgba, int w, int h) {
        if (!EnsureAtlas()) return std::nullopt;
        const int pw = w + 2 * kPad, ph = h + 2 * kPad;
        std::optional<AtlasPacker::Rect> r = packer.Place(pw, ph);
        if (!r) {
            if (pw > kAtlasSize || ph > kAtlasSize) return std::nullopt;
            StartAtlas();
            r = packer.Place(pw, ph);
            if (!r) return std::nullopt;
        }
        scratch.assign(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4, 0);
        for (int y = 0; y < h; ++y)
            std::copy_n(rgba + static_cast<size_t>(y) * static_cast<size_t>(w) * 4, static_cast<size_t>(w) * 4,
                        scratch.data() + (static_cast<size_t>(y + kPad) * static_cast<size_t>(pw) + kPad) * 4);
        SDL_Rect rect{r->x, r->y, pw, ph};
        SDL_UpdateTexture(atlas, &rect, scratch.data(), pw * 4);
        const float s = kAtlasSize;
        return Entry{static_cast<float>(r->x + kPad) / s, static_cast<float>(r->y + kPad) / s,
                     static_cast<float>(r->x + kPad + w) / s, static_cast<float>(r->y + kPad + h) / s, w, h};
    }

    // --- triangles

    int Vertex(float x, float y, SDL_Color c, float u, float v) {
        vertices.push_back({{x, y}, c, {u, v}});
        return static_cast<int>(vertices.size()) - 1;
    }

    // An axis-aligned quad in frame pixels (top-left origin) showing the whole entry.
    void Quad(float x0, float y0, float x1, float y1, const Entry& e, SDL_Color c) {
        int a = Vertex(x0, y0, c, e.u0, e.v0);
        Vertex(x1, y0, c, e.u1, e.v0);
        Vertex(x1, y1, c, e.u1, e.v1);
        Vertex(x0, y1, c, e.u0, e.v1);
        indices.insert(indices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
    }

    // A convex polygon (bottom-left origin) as a fan around its first point, in the white block.
    void Convex(const Vec2* pts, size_t n, Color color) {
        SDL_Color c = ToSdl(color);
        if (n < 3 || c.a == 0 || !EnsureAtlas()) return;
        for (size_t i = 0; i < n; ++i)
            if (!Finite(pts[i])) return;
        int first = static_cast<int>(vertices.size());
        for (size_t i = 0; i < n; ++i) Vertex(pts[i].x, FlipY(pts[i].y), c, white.u0, white.v0);
        for (int i = 1; i + 1 < static_cast<int>(n); ++i) indices.insert(indices.end(), {first, first + i, first + i + 1});
    }
    void Convex(const std::vector<Vec2>& pts, Color color) { Convex(pts.data(), pts.size(), color); }

    // --- discs and rings

    // A white disc or ring with a one-pixel soft edge, sampled at pixel centres: the same mask
    // as the software painter's.
    static int DiscSize(int outerHalf) { return static_cast<int>(std::ceil(static_cast<float>(outerHalf))) + 2; }

    static std::vector<unsigned char> DiscPixels(int outerHalf, int thickHalf) {
        float r = static_cast<float>(outerHalf) / 2, inner = r - static_cast<float>(thickHalf) / 2;
        int size = DiscSize(outerHalf);
        std::vector<unsigned char> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
        float c = static_cast<float>(size) / 2;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
                float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                if (thickHalf > 0) cover = std::min(cover, std::clamp(d - inner + 0.5f, 0.0f, 1.0f));
                unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<unsigned char>(std::lround(cover * 255));
            }
        return px;
    }

    const Entry* Disc(int outerHalf, int thickHalf) {
        auto k = std::make_pair(outerHalf, thickHalf);
        if (auto it = discs.find(k); it != discs.end()) return &it->second;
        const int size = DiscSize(outerHalf);
        std::optional<Entry> e = Upload(DiscPixels(outerHalf, thickHalf).data(), size, size);
        if (!e) return nullptr;
        return &(discs[k] = *e);
    }

    // A disc or ring from its mask centred on `centre`; false when it is too large for one.
    bool Stamp(Vec2 centre, float radius, float thickness, Color color) {
        if (radius > kMaxStampRadius) return false;
        SDL_Color c = ToSdl(color);
        if (c.a == 0 || !Finite(centre)) return true;
        int outer = std::max(1, static_cast<int>(std::lround(radius * 2)));
        int thick = thickness > 0 ? std::max(1, static_cast<int>(std::lround(thickness * 2))) : 0;
        const Entry* e = Disc(outer, thick);
        if (!e) return false;
        float left = static_cast<float>(std::lround(centre.x - static_cast<float>(e->w) / 2));
        float top = static_cast<float>(std::lround(FlipY(centre.y) - static_cast<float>(e->h) / 2));
        Quad(left, top, left + static_cast<float>(e->w), top + static_cast<float>(e->h), *e, c);
        return true;
    }

    // --- sprites

    const Entry* SpriteEntry(const std::string& path, SDL_Texture*& own) {
        own = nullptr;
        if (auto it = largeSprites.find(path); it != largeSprites.end()) {
            own = it->second;
            return nullptr;
        }
        if (auto it = sprites.find(path); it != sprites.end()) return it->second ? &*it->second : nullptr;
        std::optional<Entry> e;
        if (auto px = SpriteLoader::Load(path)) {
            if (px->width > kMaxAtlasSprite || px->height > kMaxAtlasSprite) {
                own = LargeSprite(*px);
                largeSprites[path] = own;
                return nullptr;
            }
            e = Upload(px->rgba.data(), px->width, px->height);
        }
        auto& slot = sprites[path] = e;
        return slot ? &*slot : nullptr;
    }

    SDL_Texture* LargeSprite(const SpritePixels& px) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, px.width, px.height);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, px.rgba.data(), px.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        return t;
    }

    // --- glyphs

    static int FaceKey(int points, bool bold, bool outline, bool symbols) {
        return points * 8 + (bold ? 4 : 0) + (outline ? 2 : 0) + (symbols ? 1 : 0);
    }

    const Glyph* GlyphOf(int points, bool bold, bool outline, bool symbols, float pixelHeight, char32_t cp) {
        Face& face = faces[FaceKey(points, bold, outline, symbols)];
        std::unique_ptr<Glyph>& slot = cp < 128 ? face.ascii[cp] : face.other[cp];
        if (slot) return slot.get();
        if (PastGlyphDeadline()) return nullptr;
        std::unique_ptr<GlyphPixels> px = lines.Fonts().RenderGlyph(cp, pixelHeight, bold, outline, symbols);
        if (!px) return nullptr;
        auto g = std::make_unique<Glyph>();
        g->advance = px->advance;
        g->left = px->left;
        g->right = px->right;
        g->inkX = px->inkX;
        g->inkY = px->inkY;
        g->lineHeight = px->lineHeight;
        if (px->pixels.width > 0) {
            const size_t before = atlasStarts;
            std::optional<Entry> e = Upload(px->pixels.rgba.data(), px->pixels.width, px->pixels.height);
            // The atlas started over: `face` is gone with the other entries.
            if (atlasStarts != before)
                return e ? Keep(FaceKey(points, bold, outline, symbols), cp, std::move(g), *e) : nullptr;
            if (e) g->ink = *e;
        }
        slot = std::move(g);
        return slot.get();
    }

    const Glyph* Keep(int faceKey, char32_t cp, std::unique_ptr<Glyph> g, const Entry& e) {
        g->ink = e;
        Face& face = faces[faceKey];
        std::unique_ptr<Glyph>& slot = cp < 128 ? face.ascii[cp] : face.other[cp];
        slot = std::move(g);
        return slot.get();
    }

    // The glyphs of the text in one font at one size, weight and rim; false when one is missing.
    bool Resolve(std::vector<const Glyph*>& out, int points, bool bold, bool outline, bool symbols, float pixelHeight) {
        out.clear();
        for (char32_t cp : codePoints) {
            const Glyph* g = GlyphOf(points, bold, outline, symbols, pixelHeight, cp);
            if (!g) return false;
            out.push_back(g);
        }
        return true;
    }

    // Past the new-glyph deadline (LimitNewGlyphs): true, and the frame marked as having left text
    // out.
    bool PastGlyphDeadline() {
        if (!glyphDeadline || std::chrono::steady_clock::now() < *glyphDeadline) return false;
        textHeldBack = true;
        return true;
    }

    // The line's pens; null past the new-glyph deadline for a line not laid out before (its font
    // at that size may have to be opened first).
    const Layout* LayoutOf(const std::string& text, float pixelHeight, int points, bool bold) {
        layoutKey.assign(text);
        layoutKey += '\x1f';
        layoutKey += std::to_string(points);
        layoutKey += bold ? 'b' : '-';
        if (auto it = layouts.find(layoutKey); it != layouts.end()) return &it->second;
        if (PastGlyphDeadline()) return nullptr;
        // A few bytes each; past this many the table starts over.
        if (layouts.size() >= 8192) layouts.clear();
        Layout l;
        l.pens = lines.Fonts().PenPositions(text, pixelHeight, bold, l.symbols);
        return &layouts.emplace(layoutKey, std::move(l)).first->second;
    }

    // The glyphs of a line of `text` into `line`, and their pens; null when the text cannot be
    // laid out or has no glyphs.
    const Layout* LineOf(const std::string& text, float pixelHeight, bool bold, bool outline, int& points) {
        points = FontCache::Points(pixelHeight);
        DecodeUtf8(text, codePoints);
        const Layout* found = LayoutOf(text, pixelHeight, points, bold);
        if (!found || found->pens.size() != codePoints.size()) return nullptr;
        const Layout& layout = *found;
        // A new glyph may start the atlas over, which drops those looked up before it: look again.
        bool ready = false;
        for (int attempt = 0; attempt < 2 && !ready; ++attempt) {
            const size_t before = atlasStarts;
            if (!Resolve(line, points, bold, outline, layout.symbols, pixelHeight)) return nullptr;
            ready = atlasStarts == before;
        }
        if (!ready || line.empty()) return nullptr;
        return &layout;
    }

    // --- a ball's number on its body

    // The disc in its colour with the line's glyphs blended on it, as the frame holds them after
    // the disc's quad and the glyphs' quads (each glyph tinted, then over what is there), the
    // glyphs' corners `dx`, `dy` from the disc's plus their own place in the line. None when a
    // glyph's ink reaches past the disc's solid pixels, where the frame would show through.
    std::optional<Entry> LabelPicture(int outerHalf, SDL_Color disc, SDL_Color tint, const Layout& layout, int dx,
                                      int dy, float pixelHeight, bool outline) {
        const int size = DiscSize(outerHalf);
        std::vector<unsigned char> px = DiscPixels(outerHalf, 0);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = disc.r;
            px[i + 1] = disc.g;
            px[i + 2] = disc.b;
        }
        auto div255 = [](unsigned v) { return (v + 128 + ((v + 128) >> 8)) >> 8; };
        for (size_t i = 0; i < line.size(); ++i) {
            const Glyph* g = line[i];
            if (g->ink.w <= 0) continue;
            std::unique_ptr<GlyphPixels> gp = lines.Fonts().RenderGlyph(codePoints[i], pixelHeight, true, outline, layout.symbols);
            if (!gp) return std::nullopt;
            const TextPixels& ink = gp->pixels;
            const int gx = dx + layout.pens[i] + g->left + g->inkX, gy = dy + g->inkY;
            for (int y = 0; y < ink.height; ++y)
                for (int x = 0; x < ink.width; ++x) {
                    const unsigned char* s = &ink.rgba[(static_cast<size_t>(y) * static_cast<size_t>(ink.width) + static_cast<size_t>(x)) * 4];
                    const unsigned a = div255(s[3] * tint.a);
                    if (a == 0) continue;
                    const int fx = gx + x, fy = gy + y;
                    if (fx < 0 || fy < 0 || fx >= size || fy >= size) return std::nullopt;
                    unsigned char* d = &px[(static_cast<size_t>(fy) * static_cast<size_t>(size) + static_cast<size_t>(fx)) * 4];
                    if (d[3] != 255) return std::nullopt;
                    const unsigned t[3] = {tint.r, tint.g, tint.b};
                    for (int k = 0; k < 3; ++k)
                        d[k] = static_cast<unsigned char>(div255(div255(s[k] * t[k]) * a + d[k] * (255 - a)));
                }
        }
        return Upload(px.data(), size, size);
    }

    // Where a label's pictures are kept: by text, size, rim, disc and colours, the line's size
    // (to place it without laying it out again) and a picture for each way the two corners round.
    struct LabelSet {
        int w = 0, h = 0;
        std::map<std::pair<int, int>, std::optional<Entry>> pictures;
    };
    std::unordered_map<std::string, LabelSet> labels;
    std::string labelKey;

    // Queues a disc and its text as one quad; false when they must be drawn as the two.
    bool Labelled(Vec2 centre, float radius, SDL_Color disc, const std::string& text, float pixelHeight, SDL_Color tint,
                  bool outline) {
        const int outerHalf = std::max(1, static_cast<int>(std::lround(radius * 2)));
        const std::uint32_t fields[] = {static_cast<std::uint32_t>(FontCache::Points(pixelHeight)), outline ? 1u : 0u,
                                        static_cast<std::uint32_t>(outerHalf),
                                        Packed(disc), Packed(tint)};
        labelKey.assign(reinterpret_cast<const char*>(fields), sizeof fields);
        labelKey += text;
        auto set = labels.find(labelKey);
        int points = 0;
        const Layout* layout = nullptr;
        if (set == labels.end()) {
            if (!(layout = LineOf(text, pixelHeight, true, outline, points))) return false;
            // A few bytes each besides their pictures in the atlas; past this many the table starts over.
            if (labels.size() >= 8192) labels.clear();
            LabelSet fresh;
            fresh.w = Width(line, layout->pens);
            fresh.h = line.front()->lineHeight;
            set = labels.emplace(labelKey, std::move(fresh)).first;
        }
        // The disc's corner as its stamp places it, the line's as Text places it.
        const int size = DiscSize(outerHalf);
        const float left = static_cast<float>(std::lround(centre.x - static_cast<float>(size) / 2));
        const float top = static_cast<float>(std::lround(FlipY(centre.y) - static_cast<float>(size) / 2));
        const float x = centre.x - static_cast<float>(set->second.w) / 2;
        const float y = FlipY(centre.y) - static_cast<float>(set->second.h) / 2;
        const std::pair<int, int> offset{static_cast<int>(std::lround(x) - std::lround(left)),
                                         static_cast<int>(std::lround(y) - std::lround(top))};
        auto picture = set->second.pictures.find(offset);
        if (picture == set->second.pictures.end()) {
            if (!layout && !(layout = LineOf(text, pixelHeight, true, outline, points))) return false;
            // Placing the picture may start the atlas over, which forgets every label set.
            const std::string key = labelKey;
            const LabelSet shape = set->second;
            std::optional<Entry> e = LabelPicture(outerHalf, disc, tint, *layout, offset.first, offset.second, pixelHeight, outline);
            auto& kept = labels.try_emplace(key, shape).first->second;
            picture = kept.pictures.emplace(offset, e).first;
        }
        if (!picture->second) return false;
        Quad(left, top, left + static_cast<float>(size), top + static_cast<float>(size), *picture->second, {255, 255, 255, 255});
        return true;
    }

    // The line's width: its last pen and advance, or its furthest glyph, whichever is further.
    static int Width(const std::vector<const Glyph*>& glyphs, const std::vector<int>& pens) {
        int w = pens.back() + glyphs.back()->advance;
        for (size_t i = 0; i < glyphs.size(); ++i) w = std::max(w, pens[i] + glyphs[i]->right);
        return w;
    }

    void Glyphs(const std::vector<const Glyph*>& glyphs, const std::vector<int>& pens, float x, float y, SDL_Color c) {
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const Glyph* g = glyphs[i];
            if (g->ink.w <= 0) continue;
            float gx = x + static_cast<float>(pens[i] + g->left + g->inkX), gy = y + static_cast<float>(g->inkY);
            Quad(gx, gy, gx + static_cast<float>(g->ink.w), gy + static_cast<float>(g->ink.h), g->ink, c);
        }
    }

    void DropTextures() {
        vertices.clear();
        indices.clear();
        if (atlas) SDL_DestroyTexture(atlas);
        atlas = nullptr;
        atlasFailed = false;
        packer.Clear();
        discs.clear();
        sprites.clear();
        faces.clear();
        labels.clear();
        layouts.clear();
        for (auto& [k, t] : largeSprites)
            if (t) SDL_DestroyTexture(t);
        largeSprites.clear();
    }
};

SdlPainter::SdlPainter(SDL_Renderer* renderer, int width, int height) : _impl(std::make_unique<Impl>()) {
    _impl->renderer = renderer;
    _impl->width = width;
    _impl->height = height;
    // Untextured triangles take their blend mode from the renderer, so translucent shapes depend
    // on this; textures set their own.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// The sprite and disc pointers would not be freed by the maps themselves, so they are destroyed
// here, while the renderer is still alive.
SdlPainter::~SdlPainter() { _impl->DropTextures(); }

void SdlPainter::SetSize(int width, int height) {
    // Queued vertices were flipped with the old height, so they are drawn before it changes.
    _impl->Flush();
    _impl->width = width;
    _impl->height = height;
}

void SdlPainter::BeginFrame() {
    _impl->drawCalls = 0;
    _impl->textHeldBack = false;
    _impl->vertices.clear();
    _impl->indices.clear();
}

void SdlPainter::EndFrame() { _impl->Flush(); }

void SdlPainter::DropTextures() { _impl->DropTextures(); }

void SdlPainter::LimitNewGlyphs(std::optional<std::chrono::steady_clock::time_point> deadline) {
    _impl->glyphDeadline = deadline;
}

bool SdlPainter::TextHeldBack() const { return _impl->textHeldBack; }

int SdlPainter::Width() const { return _impl->width; }
int SdlPainter::Height() const { return _impl->height; }

void SdlPainter::Clear(Color c) {
    // Whatever was queued is covered.
    _impl->vertices.clear();
    _impl->indices.clear();
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(_impl->renderer, s.r, s.g, s.b, 255);
    SDL_RenderClear(_impl->renderer);
    ++_impl->drawCalls;
}

void SdlPainter::FillRect(Vec2 min, Vec2 max, Color c) {
    const Vec2 pts[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
    _impl->Convex(pts, 4, c);
}

void SdlPainter::FillRoundedRect(Vec2 min, Vec2 max, float radius, Color c) {
    float r = std::min({radius, (max.x - min.x) / 2, (max.y - min.y) / 2});
    if (r <= 0.5f) return FillRect(min, max, c);
    int steps = std::max(3, Segments(r) / 4);
    std::vector<Vec2> pts;
    Arc(pts, {max.x - r, min.y + r}, r, -kPi / 2, 0, steps);
    Arc(pts, {max.x - r, max.y - r}, r, 0, kPi / 2, steps);
    Arc(pts, {min.x + r, max.y - r}, r, kPi / 2, kPi, steps);
    Arc(pts, {min.x + r, min.y + r}, r, kPi, 1.5f * kPi, steps);
    _impl->Convex(pts, c);
}

void SdlPainter::FillCircle(Vec2 centre, float radius, Color c) {
    if (!(radius > 0) || !std::isfinite(radius)) return;
    if (_impl->Stamp(centre, radius, 0, c)) return;
    int n = Segments(radius);
    std::vector<Vec2> pts;
    pts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
    }
    _impl->Convex(pts, c);
}

void SdlPainter::FillRing(Vec2 centre, float outerRadius, float thickness, Color c) {
    if (thickness >= outerRadius) return FillCircle(centre, outerRadius, c);
    thickness = std::max(thickness, 0.5f);
    if (!(outerRadius > 0) || !std::isfinite(outerRadius) || !std::isfinite(thickness)) return;
    if (_impl->Stamp(centre, outerRadius, thickness, c)) return;
    SDL_Color col = ToSdl(c);
    if (col.a == 0 || !Finite(centre) || !_impl->EnsureAtlas()) return;
    float inner = outerRadius - thickness;
    int n = Segments(outerRadius);
    const float u = _impl->white.u0, v = _impl->white.v0;
    int base = static_cast<int>(_impl->vertices.size());
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        Vec2 d{std::cos(a), std::sin(a)};
        Vec2 o = centre + d * outerRadius, in = centre + d * inner;
        _impl->Vertex(o.x, _impl->FlipY(o.y), col, u, v);
        _impl->Vertex(in.x, _impl->FlipY(in.y), col, u, v);
    }
    for (int i = 0; i < n; ++i) {
        int o0 = base + 2 * i, i0 = o0 + 1, o1 = base + 2 * ((i + 1) % n), i1 = o1 + 1;
        _impl->indices.insert(_impl->indices.end(), {o0, o1, i0, i0, o1, i1});
    }
}

void SdlPainter::FillCapsule(Vec2 a, Vec2 b, float radius, Color c) {
    Vec2 d = b - a;
    float angle = std::atan2(d.y, d.x);
    int steps = std::max(4, Segments(radius) / 2);
    std::vector<Vec2> pts;
    Arc(pts, b, radius, angle - kPi / 2, angle + kPi / 2, steps);
    Arc(pts, a, radius, angle + kPi / 2, angle + 1.5f * kPi, steps);
    _impl->Convex(pts, c);
}

void SdlPainter::Line(Vec2 a, Vec2 b, float thickness, Color c) {
    Vec2 d = b - a;
    float len = d.Length();
    if (!(len > 0)) return;
    Vec2 n = Vec2{-d.y, d.x} * (std::max(thickness, 1.0f) / 2 / len);
    const Vec2 pts[4] = {a + n, a - n, b - n, b + n};
    _impl->Convex(pts, 4, c);
}

void SdlPainter::FillQuad(const Vec2 corners[4], Color c) { _impl->Convex(corners, 4, c); }

void SdlPainter::FillConvex(const Vec2* points, size_t count, Color c) { _impl->Convex(points, count, c); }

void SdlPainter::Sprite(const std::string& sprite, Vec2 min, Vec2 max, Color tint, float degrees) {
    SDL_Color t = ToSdl(tint);
    bool mirrored = max.x < min.x;
    if (mirrored) std::swap(min.x, max.x);
    float w = max.x - min.x, h = max.y - min.y;
    if (t.a == 0 || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(degrees) ||
        !Finite(min))
        return;
    Impl& m = *_impl;
    SDL_Texture* own = nullptr;
    const Impl::Entry* e = m.SpriteEntry(sprite, own);
    if (!e && !own) return;
    Impl::Entry whole{0, 0, 1, 1, 0, 0};
    Impl::Entry uv = e ? *e : whole;
    if (mirrored) std::swap(uv.u0, uv.u1);
    // The corners turned by the sprite's angle about its centre (y up), then into frame pixels.
    Vec2 centre = min / 2 + max / 2;
    float rad = degrees * kPi / 180, cs = std::cos(rad), sn = std::sin(rad);
    auto corner = [&](float lx, float ly, float u, float v) {
        Vec2 p{centre.x + cs * lx - sn * ly, centre.y + sn * lx + cs * ly};
        return m.Vertex(p.x, m.FlipY(p.y), t, u, v);
    };
    if (own) m.Flush();
    int a = corner(-w / 2, h / 2, uv.u0, uv.v0);
    corner(w / 2, h / 2, uv.u1, uv.v0);
    corner(w / 2, -h / 2, uv.u1, uv.v1);
    corner(-w / 2, -h / 2, uv.u0, uv.v1);
    m.indices.insert(m.indices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
    if (!own) return;
    ++m.drawCalls;
    SDL_RenderGeometry(m.renderer, own, m.vertices.data(), static_cast<int>(m.vertices.size()), m.indices.data(),
                       static_cast<int>(m.indices.size()));
    m.vertices.clear();
    m.indices.clear();
}

Vec2 SdlPainter::SpriteSize(const std::string& sprite) { return SpriteLoader::Size(sprite); }

void SdlPainter::Text(const std::string& text, Vec2 anchor, float pixelHeight, Color c, Align align, bool bold,
                      bool outline) {
    SDL_Color t = ToSdl(c);
    if (text.empty() || !(pixelHeight >= 1 && pixelHeight <= kMaxTextPixels) || t.a == 0 || !Finite(anchor)) return;
    Impl& m = *_impl;
    int points = 0;
    const Impl::Layout* found = m.LineOf(text, pixelHeight, bold, outline, points);
    if (!found) return;
    const Impl::Layout& layout = *found;
    const int w = Impl::Width(m.line, layout.pens);
    const int h = m.line.front()->lineHeight;
    float x = anchor.x;
    if (align == Align::Center) x -= static_cast<float>(w) / 2;
    else if (align == Align::Right) x -= static_cast<float>(w);
    float top = m.FlipY(anchor.y) - static_cast<float>(h) / 2;
    if (x + static_cast<float>(w) < 0 || x > static_cast<float>(m.width) || top + static_cast<float>(h) < 0 ||
        top > static_cast<float>(m.height))
        return;
    // Whole pixels keep glyphs crisp and the same pixels as the software painter's.
    m.Glyphs(m.line, layout.pens, static_cast<float>(std::lround(x)), static_cast<float>(std::lround(top)), t);
}

void SdlPainter::LabelledDisc(Vec2 centre, float radius, Color disc, const std::string& text, float pixelHeight,
                              Color c, bool outline) {
    const SDL_Color d = ToSdl(disc), t = ToSdl(c);
    // One quad stands for an opaque disc from a mask and the text on it; anything else is drawn
    // as the two calls would.
    const bool one = d.a == 255 && radius > 0 && radius <= kMaxStampRadius && Finite(centre) && t.a > 0 &&
                     !text.empty() && pixelHeight >= 1 && pixelHeight <= kMaxTextPixels && _impl->EnsureAtlas();
    if (!one || !_impl->Labelled(centre, radius, d, text, pixelHeight, t, outline))
        Painter::LabelledDisc(centre, radius, disc, text, pixelHeight, c, outline);
}

Vec2 SdlPainter::MeasureText(const std::string& text, float pixelHeight, bool bold) {
    if (!(pixelHeight >= 1 && pixelHeight <= kMaxTextPixels)) return {0, 0};
    return _impl->lines.Measure(text, pixelHeight, bold);
}

size_t SdlPainter::DrawCalls() const { return _impl->drawCalls; }
size_t SdlPainter::AtlasStarts() const { return _impl->atlasStarts; }

}  // namespace platform
