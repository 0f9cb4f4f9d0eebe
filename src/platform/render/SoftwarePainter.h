#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Painter.h"

namespace platform {

// The Painter on a block of RGBA bytes in memory (top row first), drawn by our own code: no
// display, no GPU, and the same drawing always gives the same bytes. Convex shapes are filled by
// scan lines at pixel centres; discs and rings up to 64 pixels across come from cached soft-edged
// masks; text lines and sprites are cached pixel blocks, tinted as they are blended.
// Headless frames are drawn here rather than through SDL's software renderer, which was several
// times slower on the same busy frame.
class SoftwarePainter final : public Painter {
public:
    SoftwarePainter(int width, int height);
    ~SoftwarePainter() override;
    SoftwarePainter(const SoftwarePainter&) = delete;
    SoftwarePainter& operator=(const SoftwarePainter&) = delete;

    // Starts a frame (ages the text cache); the pixels keep what was drawn until cleared.
    void BeginFrame();
    void EndFrame();
    const unsigned char* Pixels() const;
    int Stride() const { return Width() * 4; }

    int Width() const override;
    int Height() const override;
    void Clear(Color c) override;
    void FillRect(Vec2 min, Vec2 max, Color c) override;
    void FillRoundedRect(Vec2 min, Vec2 max, float radius, Color c) override;
    void FillCircle(Vec2 centre, float radius, Color c) override;
    void FillRing(Vec2 centre, float outerRadius, float thickness, Color c) override;
    void FillCapsule(Vec2 a, Vec2 b, float radius, Color c) override;
    void Line(Vec2 a, Vec2 b, float thickness, Color c) override;
    void FillQuad(const Vec2 corners[4], Color c) override;
    void FillConvex(const Vec2* points, size_t count, Color c) override;
    void Sprite(const std::string& sprite, Vec2 min, Vec2 max, Color tint, float degrees = 0) override;
    Vec2 SpriteSize(const std::string& sprite) override;
    void Text(const std::string& text, Vec2 anchor, float pixelHeight, Color c, Align align = Align::Center,
              bool bold = false, bool outline = false) override;
    Vec2 MeasureText(const std::string& text, float pixelHeight, bool bold = false) override;
    void LabelledDisc(Vec2 centre, float radius, Color disc, const std::string& text, float pixelHeight, Color c,
                      bool outline) override;

    // Cached text lines, and how many lines were rendered since creation (the cache's misses).
    size_t CachedTextLines() const;
    size_t RenderedTextLines() const;
    // Bytes the cached lines hold; the cache keeps them within its budget between frames.
    size_t CachedTextBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
