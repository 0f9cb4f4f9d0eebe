/*
 * Turns shape and sprite components into painter calls in pixels. Both renderers get the object's
 * centre and scaled axes from Place(); the shape name then picks the painter call, while a sprite
 * goes out as an unturned box plus an angle. A shape name that matches no branch draws nothing.
 */
#include "platform/render/ShapeRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/render/DrawContext.h"

namespace platform {

namespace {
const bool kShape = BehaviourRegistry::Add<ShapeRenderer>("ShapeRenderer");
const bool kSprite = BehaviourRegistry::Add<SpriteRenderer>("SpriteRenderer");

// The object's placement on screen: centre in pixels, axes scaled to pixels, turn in degrees.
struct ScreenPlacement {
    Vec2 centre;
    Vec2 axisX, axisY;  // pixels per local unit along the object's x and y
    float degrees;
};

ScreenPlacement Place(const SceneObject& o, const Renderer::DrawContext& ctx) {
    float ppu = ctx.PixelsPerUnit();
    Vec3 scale = o.WorldScale();
    float degrees = o.Rotation().AngleZ();
    float rad = degrees * 3.14159265358979f / 180.0f;
    // At 90 degrees ux is (0, 1) and uy is (-1, 0); scaled to pixels, they carry a local offset
    // straight to the screen.
    Vec2 ux{std::cos(rad), std::sin(rad)}, uy{-std::sin(rad), std::cos(rad)};
    return {ctx.ToScreen(o.Position()), ux * (scale.x * ppu), uy * (scale.y * ppu), degrees};
}
}  // namespace

void ShapeRenderer::Fields(FieldVisitor& f) {
    Renderer::Fields(f);
    f("shape", _shape);
    f("size", _size);
    f("radius", _radius);
    f("thickness", _thickness);
}

void ShapeRenderer::Draw(DrawContext& ctx) {
    ScreenPlacement p = Place(Object(), ctx);
    Painter& painter = ctx.painter;
    Color c = DrawColor();
    if (c.a <= 0) return;
    float sx = std::hypot(p.axisX.x, p.axisX.y), sy = std::hypot(p.axisY.x, p.axisY.y);
    auto at = [&](float lx, float ly) { return p.centre + p.axisX * lx + p.axisY * ly; };
    float hx = _size.x / 2, hy = _size.y / 2;

    if (_shape == "circle") {
        painter.FillCircle(p.centre, hx * sx, c);
    } else if (_shape == "ring") {
        painter.FillRing(p.centre, hx * sx, _thickness * sx, c);
    } else if (_shape == "box") {
        Vec2 q[4] = {at(-hx, -hy), at(hx, -hy), at(hx, hy), at(-hx, hy)};
        painter.FillQuad(q, c);
    } else if (_shape == "roundedBox") {
        // One polygon, corner arcs in the object's own frame, so it turns and scales as one.
        float r = std::min({_radius, hx, hy});
        // An arc that is bigger on screen gets more points: r 0.5 at 100 pixels per unit gives 7 +
        // 3 = 10 steps.
        int steps = std::clamp(static_cast<int>(r * std::min(sx, sy) * 0.15f) + 3, 3, 16);
        std::vector<Vec2> pts;
        const Vec2 corners[4] = {{hx - r, -hy + r}, {hx - r, hy - r}, {-hx + r, hy - r}, {-hx + r, -hy + r}};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= steps; ++i) {
                // Corner k starts at k - 1 quarter turns, so the bottom-right arc runs from -90 to
                // 0 degrees and the four arcs follow each other counterclockwise in the object's
                // frame.
                float a = (static_cast<float>(k) - 1 + static_cast<float>(i) / static_cast<float>(steps)) * 1.5707963f;
                pts.push_back(at(corners[k].x + std::cos(a) * r, corners[k].y + std::sin(a) * r));
            }
        painter.FillConvex(pts.data(), pts.size(), c);
    } else if (_shape == "capsule") {
        // The end centres sit one radius inside the long side: size (3, 1) puts them at x -1 and 1
        // with radius 0.5, 3 units from end to end.
        if (_size.x >= _size.y) painter.FillCapsule(at(-hx + hy, 0), at(hx - hy, 0), hy * sy, c);
        else painter.FillCapsule(at(0, -hy + hx), at(0, hy - hx), hx * sx, c);
    } else if (_shape == "line") {
        painter.Line(at(-hx, 0), at(hx, 0), _thickness * sy, c);
    }
}

void SpriteRenderer::Fields(FieldVisitor& f) {
    Renderer::Fields(f);
    f("sprite", _sprite);
    f("size", _size);
}

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (_sprite.empty()) return;
    ScreenPlacement p = Place(Object(), ctx);
    // A negative size.x keeps its sign here and puts min.x past max.x below, which SoftwarePainter
    // draws mirrored.
    float w = _size.x * std::hypot(p.axisX.x, p.axisX.y), h = _size.y * std::hypot(p.axisY.x, p.axisY.y);
    Vec2 half{w / 2, h / 2};
    ctx.painter.Sprite(_sprite, p.centre - half, p.centre + half, DrawColor(), p.degrees);
}

}  // namespace platform
