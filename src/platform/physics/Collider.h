#pragma once
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/math/Vec3.h"

namespace platform {

class Rigidbody;

// Bounciness 0..1 and friction of a collider's surface. Two surfaces in contact use the average
// of their bounciness and the average of their friction.
struct PhysicsMaterial {
    float bounciness = 0;
    float friction = 0.6f;
};

// Base of the 3D colliders. Its behaviour's enabled flag is the collider's enabled flag; a
// trigger reports entries and does not push. The object's world scale applies to the shape.
// A collider with no body above it is static. Its object's layer decides what it meets
// (Physics::SetLayerCollision); the solid colliders of a body meet as the body's layer.
// Editor fields: isTrigger, center, bounciness, friction.
class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool on);
    Vec3 Center() const { return _center; }
    void SetCenter(Vec3 c);
    PhysicsMaterial Material() const { return _material; }
    void SetMaterial(PhysicsMaterial m);
    // The body this collider belongs to: on its object or the nearest ancestor; null when static.
    Rigidbody* AttachedRigidbody() const;

    struct Impl;
    Impl* Internal_Impl() const { return _impl.get(); }
    // Called when the shape's parameters change, so the backend rebuilds it.
    void Internal_ShapeChanged();

protected:
    bool _isTrigger = false;
    Vec3 _center{};
    PhysicsMaterial _material{};

private:
    std::unique_ptr<Impl> _impl;
};

// Sphere of `radius`, scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    void Fields(FieldVisitor& f) override;
    float Radius() const { return _radius; }
    void SetRadius(float r);

private:
    float _radius = 0.5f;
};

// Box of `size` (full extents), scaled by the object's scale.
class BoxCollider : public Collider {
public:
    void Fields(FieldVisitor& f) override;
    Vec3 Size() const { return _size; }
    void SetSize(Vec3 s);

private:
    Vec3 _size{1, 1, 1};
};

// Capsule of `radius` and total `height` along axis `direction` (0 x, 1 y, 2 z).
class CapsuleCollider : public Collider {
public:
    void Fields(FieldVisitor& f) override;
    float Radius() const { return _radius; }
    float Height() const { return _height; }
    int Direction() const { return _direction; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);

private:
    float _radius = 0.5f;
    float _height = 2;
    int _direction = 1;
};

// Cylinder of `radius` and `height` along axis `direction` (0 x, 1 y, 2 z); bumpers use it along z.
class CylinderCollider : public Collider {
public:
    void Fields(FieldVisitor& f) override;
    float Radius() const { return _radius; }
    float Height() const { return _height; }
    int Direction() const { return _direction; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);

private:
    float _radius = 0.5f;
    float _height = 1;
    int _direction = 2;
};

// What a contact-begin callback is told about the other party.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
    SceneObject* object = nullptr;   // the other collider's object
    Vec3 point{};
    Vec3 normal{};
};

}  // namespace platform
