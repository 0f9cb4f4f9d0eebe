#pragma once
#include <cstddef>
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"

namespace platform {

// Low-level 2D drawing in screen pixels (origin bottom-left), implemented on the backend renderer.
// Field renderers and UI graphics draw through it; nothing else sees the backend.
class Painter {
public:
    virtual ~Painter() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // Fills the whole frame with an opaque colour.
    virtual void Clear(Color c) { FillRect({0, 0}, {static_cast<float>(Width()), static_cast<float>(Height())}, c); }
    virtual void FillRect(Vec2 min, Vec2 max, Color c) = 0;
    virtual void FillRoundedRect(Vec2 min, Vec2 max, float radius, Color c) = 0;
    // A disc looks the same at any rotation, so it takes none; shapes in the field that turn use FillQuad
    // or FillConvex.
    virtual void FillCircle(Vec2 centre, float radius, Color c) = 0;
    virtual void FillRing(Vec2 centre, float outerRadius, float thickness, Color c) = 0;
    virtual void FillCapsule(Vec2 a, Vec2 b, float radius, Color c) = 0;
    virtual void Line(Vec2 a, Vec2 b, float thickness, Color c) = 0;
    virtual void FillQuad(const Vec2 corners[4], Color c) = 0;
    // A convex polygon of `count` points in order; drawn once, so a see-through colour blends evenly.
    // The default draws a fan of triangles; painters override it to draw the polygon at once.
    virtual void FillConvex(const Vec2* points, size_t count, Color c) {
        for (size_t i = 1; i + 1 < count; ++i) {
            const Vec2 triangle[4] = {points[0], points[i], points[i + 1], points[i + 1]};
            FillQuad(triangle, c);
        }
    }
    // A sprite by resource path, drawn into the rectangle, rotated by `degrees` about its centre;
    // min.x > max.x mirrors it left to right.
    virtual void Sprite(const std::string& sprite, Vec2 min, Vec2 max, Color tint, float degrees = 0) = 0;
    // Pixel size of a sprite; (0, 0) when it cannot be loaded.
    virtual Vec2 SpriteSize(const std::string& sprite) = 0;

    enum class Align { Left, Center, Right };
    // Text with its line centred vertically on `anchor.y`; rendered lines are cached by content,
    // size and colour, so unchanged labels cost a texture copy. `outline` draws a dark rim.
    virtual void Text(const std::string& text, Vec2 anchor, float pixelHeight, Color c, Align align = Align::Center,
                      bool bold = false, bool outline = false) = 0;
    virtual Vec2 MeasureText(const std::string& text, float pixelHeight, bool bold = false) = 0;
    // A disc with a bold line of text centred on it (a ball's number on its body): the same as
    // FillCircle then Text. Painters draw the pair as one cached picture where that gives the
    // same pixels, which for thousands of balls is far less work than a disc and a line each.
    virtual void LabelledDisc(Vec2 centre, float radius, Color disc, const std::string& text, float pixelHeight,
                              Color c, bool outline) {
        FillCircle(centre, radius, disc);
        Text(text, centre, pixelHeight, c, Align::Center, true, outline);
    }
};

}  // namespace platform
