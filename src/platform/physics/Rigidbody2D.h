#pragma once
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/math/Vec2.h"

namespace platform {

enum class BodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

// A body of the scene's 2D world (x and y shared with the field). Shapes on the object:
// BoxCollider2D, CircleCollider2D, EdgeCollider2D. A shape without a body is static.
// Editor fields: bodyType, mass, gravityScale, linearDrag, angularDrag.
class Rigidbody2D : public Behaviour {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    BodyType2D BodyType() const { return _bodyType; }
    // Switching between dynamic and static keeps the body's place and rotation.
    void SetBodyType(BodyType2D t);
    Vec2 Position() const;
    void SetPosition(Vec2 p);
    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    // Degrees, and degrees per second.
    float Rotation() const;
    void SetRotation(float degrees);
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    bool Awake() const;
    float Mass() const { return _mass; }
    void SetMass(float m);
    float GravityScale() const { return _gravityScale; }
    void SetGravityScale(float s);
    float LinearDrag() const { return _linearDrag; }
    void SetLinearDrag(float d);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float d);

    struct Impl;
    Impl* Internal_Impl() const { return _impl.get(); }

private:
    BodyType2D _bodyType = BodyType2D::Dynamic;
    float _mass = 1;
    float _gravityScale = 1;
    float _linearDrag = 0;
    float _angularDrag = 0.05f;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
