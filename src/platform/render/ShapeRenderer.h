#pragma once
#include <string>

#include "platform/render/Renderer.h"
#include "platform/math/Vec2.h"

namespace platform {

// Filled shape in the object's plane, centred on the object and scaled by its world scale:
// "circle" (diameter size.x), "box", "roundedBox" (corner `radius`), "capsule", "ring"
// (outer diameter size.x, `thickness`), "line" (from (-size.x/2, 0) to (size.x/2, 0), `thickness`).
// Editor fields: shape, size, radius, thickness, plus the Renderer fields.
class ShapeRenderer : public Renderer {
public:
    void Fields(FieldVisitor& f) override;
    void Draw(DrawContext& ctx) override;
    const std::string& Shape() const { return _shape; }
    void SetShape(std::string shape) { _shape = std::move(shape); }
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 size) { _size = size; }
    void SetRadius(float r) { _radius = r; }
    void SetThickness(float t) { _thickness = t; }

private:
    std::string _shape = "circle";
    Vec2 _size{1, 1};
    float _radius = 0.2f;
    float _thickness = 0.1f;
};

// A sprite (PNG under assets/, by resource path) of world `size`, tinted by "_Color".
class SpriteRenderer : public Renderer {
public:
    void Fields(FieldVisitor& f) override;
    void Draw(DrawContext& ctx) override;
    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string sprite) { _sprite = std::move(sprite); }
    void SetSize(Vec2 size) { _size = size; }

private:
    std::string _sprite;
    Vec2 _size{1, 1};
};

}  // namespace platform
