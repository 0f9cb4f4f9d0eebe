#pragma once
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

// A 3D rigid body on its object. Colliders on the object and its descendants (down to the next
// body) belong to it, and so does their place within the body, moved by code or not. The object
// follows the body after each step; moving the object by code is seen by the next step and the
// next query. The centre of mass is the object's origin. Editor fields: mass, drag, angularDrag, useGravity,
// isKinematic, freezeZ (keeps the body in its plane, as the field's balls are).
class Rigidbody : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    float Mass() const { return _mass; }
    void SetMass(float m);
    bool UseGravity() const { return _useGravity; }
    // Gravity per body; off keeps the body flying straight.
    void SetUseGravity(bool on);
    bool IsKinematic() const { return _isKinematic; }
    void SetKinematic(bool on);
    // Linear and angular drag: each step the velocity is divided by (1 + drag × step).
    float Drag() const { return _drag; }
    void SetDrag(float d);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float d);
    // Keeps the body in its plane: no motion along z, turning about z only.
    bool FreezeZ() const { return _freezeZ; }
    void SetFreezeZ(bool on);

    // World units per second, and radians per second.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    // Instantaneous impulse: the velocity changes by impulse / mass.
    void AddImpulse(Vec3 impulse);
    // Moves the body (and its object) at once, with the velocity kept; the next step and query see it.
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);

    // Backend state; opaque outside the physics implementation.
    struct Impl;
    Impl* Internal_Impl() const { return _impl.get(); }

private:
    float _mass = 1;
    float _drag = 0;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    bool _freezeZ = false;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
