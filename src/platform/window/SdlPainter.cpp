#include "platform/window/SdlPainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/render/SpriteLoader.h"
#include "platform/window/TextLineCache.h"

namespace platform {

namespace {
constexpr float kPi = 3.14159265358979f;

SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

int Segments(float radius) { return std::clamp(static_cast<int>(radius * 0.6f) + 10, 12, 72); }

}  // namespace

struct SdlPainter::Impl {
    SDL_Renderer* renderer;
    int width, height;
    size_t drawCalls = 0;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    TextLineCache lines;
    std::map<std::string, SDL_Texture*> sprites;
    // White discs and rings with soft edges, by size in half pixels: small round shapes are
    // blitted from these, far cheaper than rasterising their triangles one by one.
    std::map<std::pair<int, int>, SDL_Texture*> discs;
    float FlipY(float y) const { return static_cast<float>(height) - y; }

    void Flush() {
        if (indices.empty()) return;
        ++drawCalls;
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        vertices.clear();
        indices.clear();
    }

    int Vertex(Vec2 p, SDL_Color c) {
        vertices.push_back({{p.x, FlipY(p.y)}, c, {0, 0}});
        return static_cast<int>(vertices.size()) - 1;
    }

    // A convex polygon as a fan around its first point.
    void Convex(const std::vector<Vec2>& pts, Color color) {
        if (pts.size() < 3) return;
        SDL_Color c = ToSdl(color);
        if (c.a == 0) return;
        int first = Vertex(pts[0], c);
        for (size_t i = 1; i < pts.size(); ++i) Vertex(pts[i], c);
        for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) {
            indices.push_back(first);
            indices.push_back(first + i);
            indices.push_back(first + i + 1);
        }
    }

    // Points along an arc around `centre`, from angle a0 to a1 (radians).
    static void Arc(std::vector<Vec2>& out, Vec2 centre, float radius, float a0, float a1, int steps) {
        for (int i = 0; i <= steps; ++i) {
            float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
            out.push_back({centre.x + std::cos(a) * radius, centre.y + std::sin(a) * radius});
        }
    }

    // The line as a texture, made from its pixels on first use; the pixels are then dropped.
    SDL_Texture* TextTexture(const std::string& text, float pixelHeight, bool bold, bool outline, int& w, int& h) {
        TextLineCache::Line& line = lines.Get(text, pixelHeight, bold, outline);
        if (!line.texture && line.pixels) {
            const TextPixels& px = *line.pixels;
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(px.rgba.data()), px.width,
                                                                px.height, 32, px.width * 4, SDL_PIXELFORMAT_ABGR8888);
            if (s) {
                SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
                SDL_FreeSurface(s);
                if (t) {
                    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                    line.texture = std::shared_ptr<void>(t, [](void* p) { SDL_DestroyTexture(static_cast<SDL_Texture*>(p)); });
                }
            }
            line.pixels.reset();
            lines.SetBytes(line, static_cast<size_t>(line.width) * static_cast<size_t>(line.height) * 4);
        }
        w = line.width;
        h = line.height;
        return static_cast<SDL_Texture*>(line.texture.get());
    }

    SDL_Texture* SpriteTexture(const std::string& path) {
        auto it = sprites.find(path);
        if (it != sprites.end()) return it->second;
        SDL_Texture* tex = nullptr;
        if (auto pixels = SpriteLoader::Load(path)) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(pixels->rgba.data()),
                                                                pixels->width, pixels->height, 32, pixels->width * 4,
                                                                SDL_PIXELFORMAT_ABGR8888);
            if (s) {
                tex = SDL_CreateTextureFromSurface(renderer, s);
                SDL_FreeSurface(s);
                if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            }
        }
        sprites[path] = tex;
        return tex;
    }

    static constexpr float kMaxStampRadius = 64;

    SDL_Texture* Disc(int outerHalfPixels, int thicknessHalfPixels) {
        auto k = std::make_pair(outerHalfPixels, thicknessHalfPixels);
        auto it = discs.find(k);
        if (it != discs.end()) return it->second;
        float r = static_cast<float>(outerHalfPixels) / 2, inner = r - static_cast<float>(thicknessHalfPixels) / 2;
        int size = static_cast<int>(std::ceil(2 * r)) + 2;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_Texture* tex = nullptr;
        if (s) {
            float c = static_cast<float>(size) / 2;
            for (int y = 0; y < size; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<unsigned char*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < size; ++x) {
                    float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
                    float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                    if (thicknessHalfPixels > 0) cover = std::min(cover, std::clamp(d - inner + 0.5f, 0.0f, 1.0f));
                    Uint32 a = static_cast<Uint32>(std::lround(cover * 255));
                    row[x] = (a << 24) | 0x00ffffffu;
                }
            }
            tex = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
            if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        }
        discs[k] = tex;
        return tex;
    }

    // Blits a disc or ring stamp centred on `centre`; false when the shape is too large for one.
    bool Stamp(Vec2 centre, float radius, float thickness, Color color) {
        if (radius > kMaxStampRadius) return false;
        int outer = std::max(1, static_cast<int>(std::lround(radius * 2)));
        int thick = thickness > 0 ? std::max(1, static_cast<int>(std::lround(thickness * 2))) : 0;
        SDL_Texture* tex = Disc(outer, thick);
        if (!tex) return false;
        SDL_Color c = ToSdl(color);
        if (c.a == 0) return true;
        Flush();
        int w = 0, h = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_Rect dst{static_cast<int>(std::lround(centre.x - static_cast<float>(w) / 2)),
                     static_cast<int>(std::lround(FlipY(centre.y) - static_cast<float>(h) / 2)), w, h};
        ++drawCalls;
        SDL_RenderCopy(renderer, tex, nullptr, &dst);
        return true;
    }

    void DropTextures() {
        for (auto& [k, t] : discs)
            if (t) SDL_DestroyTexture(t);
        discs.clear();
        lines.Clear();
        for (auto& [k, t] : sprites)
            if (t) SDL_DestroyTexture(t);
        sprites.clear();
    }
};

SdlPainter::SdlPainter(SDL_Renderer* renderer, int width, int height) : _impl(std::make_unique<Impl>()) {
    _impl->renderer = renderer;
    _impl->width = width;
    _impl->height = height;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

SdlPainter::~SdlPainter() { _impl->DropTextures(); }

void SdlPainter::SetSize(int width, int height) {
    _impl->Flush();
    _impl->width = width;
    _impl->height = height;
}

void SdlPainter::BeginFrame() {
    _impl->drawCalls = 0;
    _impl->lines.BeginFrame();
    _impl->vertices.clear();
    _impl->indices.clear();
}

void SdlPainter::EndFrame() {
    _impl->Flush();
    _impl->lines.EndFrame();
}

void SdlPainter::DropTextures() { _impl->DropTextures(); }

int SdlPainter::Width() const { return _impl->width; }
int SdlPainter::Height() const { return _impl->height; }

void SdlPainter::Clear(Color c) {
    _impl->vertices.clear();
    _impl->indices.clear();
    SDL_Color s = ToSdl(c);
    SDL_SetRenderDrawColor(_impl->renderer, s.r, s.g, s.b, 255);
    SDL_RenderClear(_impl->renderer);
    ++_impl->drawCalls;
}

void SdlPainter::FillRect(Vec2 min, Vec2 max, Color c) {
    _impl->Convex({min, {max.x, min.y}, max, {min.x, max.y}}, c);
}

void SdlPainter::FillRoundedRect(Vec2 min, Vec2 max, float radius, Color c) {
    float r = std::min({radius, (max.x - min.x) / 2, (max.y - min.y) / 2});
    if (r <= 0.5f) return FillRect(min, max, c);
    int steps = std::max(3, Segments(r) / 4);
    std::vector<Vec2> pts;
    Impl::Arc(pts, {max.x - r, min.y + r}, r, -kPi / 2, 0, steps);
    Impl::Arc(pts, {max.x - r, max.y - r}, r, 0, kPi / 2, steps);
    Impl::Arc(pts, {min.x + r, max.y - r}, r, kPi / 2, kPi, steps);
    Impl::Arc(pts, {min.x + r, min.y + r}, r, kPi, 1.5f * kPi, steps);
    _impl->Convex(pts, c);
}

void SdlPainter::FillCircle(Vec2 centre, float radius, Color c) {
    if (radius <= 0) return;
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
    float inner = std::max(0.0f, outerRadius - thickness);
    if (inner <= 0) return FillCircle(centre, outerRadius, c);
    if (_impl->Stamp(centre, outerRadius, thickness, c)) return;
    SDL_Color col = ToSdl(c);
    if (col.a == 0) return;
    int n = Segments(outerRadius);
    int base = static_cast<int>(_impl->vertices.size());
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        Vec2 d{std::cos(a), std::sin(a)};
        _impl->Vertex(centre + d * outerRadius, col);
        _impl->Vertex(centre + d * inner, col);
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
    Impl::Arc(pts, b, radius, angle - kPi / 2, angle + kPi / 2, steps);
    Impl::Arc(pts, a, radius, angle + kPi / 2, angle + 1.5f * kPi, steps);
    _impl->Convex(pts, c);
}

void SdlPainter::Line(Vec2 a, Vec2 b, float thickness, Color c) {
    Vec2 d = b - a;
    float len = d.Length();
    if (len <= 0) return;
    Vec2 n = Vec2{-d.y, d.x} * (thickness / 2 / len);
    _impl->Convex({a + n, a - n, b - n, b + n}, c);
}

void SdlPainter::FillQuad(const Vec2 corners[4], Color c) {
    _impl->Convex({corners[0], corners[1], corners[2], corners[3]}, c);
}

void SdlPainter::FillConvex(const Vec2* points, size_t count, Color c) { _impl->Convex(std::vector<Vec2>(points, points + count), c); }

void SdlPainter::Sprite(const std::string& sprite, Vec2 min, Vec2 max, Color tint, float degrees) {
    SDL_Texture* tex = _impl->SpriteTexture(sprite);
    if (!tex) return;
    _impl->Flush();
    SDL_Color t = ToSdl(tint);
    SDL_SetTextureColorMod(tex, t.r, t.g, t.b);
    SDL_SetTextureAlphaMod(tex, t.a);
    bool mirrored = max.x < min.x;
    if (mirrored) std::swap(min.x, max.x);
    SDL_FRect dst{min.x, _impl->FlipY(max.y), max.x - min.x, max.y - min.y};
    ++_impl->drawCalls;
    SDL_RenderCopyExF(_impl->renderer, tex, nullptr, &dst, -degrees, nullptr, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

Vec2 SdlPainter::SpriteSize(const std::string& sprite) { return SpriteLoader::Size(sprite); }

void SdlPainter::Text(const std::string& text, Vec2 anchor, float pixelHeight, Color c, Align align, bool bold,
                      bool outline) {
    if (text.empty() || pixelHeight < 1) return;
    SDL_Color t = ToSdl(c);
    if (t.a == 0) return;
    int w = 0, h = 0;
    SDL_Texture* texture = _impl->TextTexture(text, pixelHeight, bold, outline, w, h);
    if (!texture) return;
    _impl->Flush();
    float x = anchor.x;
    if (align == Align::Center) x -= static_cast<float>(w) / 2;
    else if (align == Align::Right) x -= static_cast<float>(w);
    // Whole pixels keep glyphs crisp and frames identical run to run.
    SDL_Rect dst{static_cast<int>(std::lround(x)),
                 static_cast<int>(std::lround(_impl->FlipY(anchor.y) - static_cast<float>(h) / 2)), w, h};
    SDL_SetTextureColorMod(texture, t.r, t.g, t.b);
    SDL_SetTextureAlphaMod(texture, t.a);
    SDL_RenderCopy(_impl->renderer, texture, nullptr, &dst);
    ++_impl->drawCalls;
}

Vec2 SdlPainter::MeasureText(const std::string& text, float pixelHeight, bool bold) {
    return _impl->lines.Measure(text, pixelHeight, bold);
}

size_t SdlPainter::DrawCalls() const { return _impl->drawCalls; }
size_t SdlPainter::CachedTextLines() const { return _impl->lines.Lines(); }
size_t SdlPainter::RenderedTextLines() const { return _impl->lines.Rendered(); }

}  // namespace platform
