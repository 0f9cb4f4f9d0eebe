#pragma once
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/math/Vec2.h"

namespace platform {

class Rigidbody2D;

// Base of the 2D shapes. Editor fields: offset, friction, bounciness, density.
class Collider2D : public Behaviour {
public:
    Collider2D();
    ~Collider2D() override;
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    Vec2 Offset() const { return _offset; }
    void SetOffset(Vec2 o);
    float Friction() const { return _friction; }
    float Bounciness() const { return _bounciness; }
    float Density() const { return _density; }
    void SetMaterial(float friction, float bounciness, float density);
    // The body this shape belongs to: on its object or the nearest ancestor; null when static.
    Rigidbody2D* AttachedRigidbody() const;

    struct Impl;
    Impl* Internal_Impl() const { return _impl.get(); }
    // Called when the shape's parameters change, so the backend rebuilds it.
    void Internal_ShapeChanged();

protected:
    Vec2 _offset{};
    float _friction = 0.4f;
    float _bounciness = 0;
    float _density = 1;

private:
    std::unique_ptr<Impl> _impl;
};

// Box of full size `size`, scaled by the object's scale.
class BoxCollider2D : public Collider2D {
public:
    void Fields(FieldVisitor& f) override;
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 s);

private:
    Vec2 _size{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    void Fields(FieldVisitor& f) override;
    // Scaled by the larger of the object's x and y scale.
    float Radius() const { return _radius; }
    void SetRadius(float r);

private:
    float _radius = 0.5f;
};

// Static chain of line segments through `points` (local coordinates): floors and walls.
class EdgeCollider2D : public Collider2D {
public:
    void Fields(FieldVisitor& f) override;
    const std::vector<float>& Points() const { return _points; }
    void SetPoints(std::vector<float> points);

private:
    std::vector<float> _points;  // x0, y0, x1, y1, ...
};

}  // namespace platform
