/*
 * Keeps a body's settings and motion and passes changes on to the world it is registered in.
 * Enabling registers it; disabling or destroying takes it out. Mass, kinematic and freeze changes
 * queue a rebuild, gravity is applied directly, and velocities go straight to the Bullet body.
 * While there is no Bullet body, velocities are held in the impl, where AddBody picks them up.
 */
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<Rigidbody>("Rigidbody");

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 Pf(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

Rigidbody::Rigidbody() : _impl(std::make_unique<Impl>()) {}

Rigidbody::~Rigidbody() {
    // The world lists bodies by raw pointer, so none may outlive its registration.
    if (_impl->world) _impl->world->RemoveBody(*this);
}

void Rigidbody::Fields(FieldVisitor& f) {
    f("mass", _mass);
    f("drag", _drag);
    f("angularDrag", _angularDrag);
    f("useGravity", _useGravity);
    f("isKinematic", _isKinematic);
    f("freezeZ", _freezeZ);
}

void Rigidbody::OnEnable() {
    if (Scene* s = Object().GetScene()) PhysicsWorld::Of(*s).AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (_impl->world) _impl->world->RemoveBody(*this);
}

void Rigidbody::SetMass(float m) {
    // Zero, negative and NaN masses are ignored and the old mass stays.
    if (!(m > 0) || m == _mass) return;
    _mass = m;
    if (_impl->world) _impl->world->BodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool on) {
    if (_useGravity == on) return;
    _useGravity = on;
    if (_impl->world) _impl->world->ApplyGravity(*this);
}

void Rigidbody::SetKinematic(bool on) {
    if (_isKinematic == on) return;
    _isKinematic = on;
    if (_impl->world) _impl->world->BodyChanged(*this);
}

// No call to the world is needed, as Step reads the drag afresh each time.
void Rigidbody::SetDrag(float d) { _drag = d < 0 ? 0 : d; }

void Rigidbody::SetAngularDrag(float d) { _angularDrag = d < 0 ? 0 : d; }

void Rigidbody::SetFreezeZ(bool on) {
    if (_freezeZ == on) return;
    _freezeZ = on;
    if (_impl->world) _impl->world->BodyChanged(*this);
}

Vec3 Rigidbody::Velocity() const { return _impl->body ? Pf(_impl->body->getLinearVelocity()) : _impl->velocity; }

void Rigidbody::SetVelocity(Vec3 v) {
    if (_freezeZ) v.z = 0;
    if (!_impl->body) {
        _impl->velocity = v;
        return;
    }
    _impl->body->setLinearVelocity(Bt(v));
    // A sleeping body would not move despite its new velocity.
    _impl->body->activate(true);
}

Vec3 Rigidbody::AngularVelocity() const {
    return _impl->body ? Pf(_impl->body->getAngularVelocity()) : _impl->angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    // A frozen body turns only about z.
    if (_freezeZ) w.x = w.y = 0;
    if (!_impl->body) {
        _impl->angularVelocity = w;
        return;
    }
    _impl->body->setAngularVelocity(Bt(w));
    _impl->body->activate(true);
}

void Rigidbody::AddImpulse(Vec3 impulse) {
    if (_isKinematic) return;
    if (_freezeZ) impulse.z = 0;
    if (!_impl->body) {
        // Same effect as on a live body: impulse 6 on mass 2 adds 3 to the velocity.
        _impl->velocity += impulse / _mass;
        return;
    }
    _impl->body->applyCentralImpulse(Bt(impulse));
    _impl->body->activate(true);
}

void Rigidbody::SetPosition(Vec3 p) {
    // Moves the scene object only; the Bullet body is not touched here.
    if (ObjectPtr()) Object().SetPosition(p);
}

void Rigidbody::SetRotation(Quat q) {
    if (ObjectPtr()) Object().SetRotation(q);
}

}  // namespace platform
