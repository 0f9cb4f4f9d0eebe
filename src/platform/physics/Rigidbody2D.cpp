/*
 * Connects a scene object's 2D body settings to a Box2D body owned through `_impl`. Enabling joins
 * the scene's world, disabling or destruction leaves it, and a changed setting is stored first and
 * then reported to that world. Motion calls go straight to the Box2D body while there is one;
 * otherwise velocities are kept in `_impl`, and place and rotation come from the object. Angles
 * are degrees here and radians in Box2D.
 */
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsImpl2D.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<Rigidbody2D>("Rigidbody2D");
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
}  // namespace

Rigidbody2D::Rigidbody2D() : _impl(std::make_unique<Impl>()) {}

Rigidbody2D::~Rigidbody2D() {
    // Members outlive the destructor's body, so `_impl` is still there for RemoveBody to use.
    if (_impl->world) _impl->world->RemoveBody(*this);
}

void Rigidbody2D::Fields(FieldVisitor& f) {
    f("bodyType", _bodyType);
    f("mass", _mass);
    f("gravityScale", _gravityScale);
    f("linearDrag", _linearDrag);
    f("angularDrag", _angularDrag);
}

void Rigidbody2D::OnEnable() {
    // An object in no scene joins no world.
    if (Scene* s = Object().GetScene()) PhysicsWorld2D::Of(*s).AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (_impl->world) _impl->world->RemoveBody(*this);
}

void Rigidbody2D::SetBodyType(BodyType2D t) {
    if (_bodyType == t) return;
    // BodyChanged receives only the body, so the new value must be stored before the call.
    _bodyType = t;
    if (_impl->world) _impl->world->BodyChanged(*this);
}

void Rigidbody2D::SetMass(float m) {
    // Written as a negation so that NaN is refused along with zero and negative masses; the old
    // mass then stays.
    if (!(m > 0)) return;
    _mass = m;
    if (_impl->world) _impl->world->BodyChanged(*this);
}

void Rigidbody2D::SetGravityScale(float s) {
    _gravityScale = s;
    if (_impl->world) _impl->world->BodyChanged(*this);
}

void Rigidbody2D::SetLinearDrag(float d) {
    _linearDrag = d < 0 ? 0 : d;
    if (_impl->world) _impl->world->BodyChanged(*this);
}

void Rigidbody2D::SetAngularDrag(float d) {
    _angularDrag = d < 0 ? 0 : d;
    if (_impl->world) _impl->world->BodyChanged(*this);
}

Vec2 Rigidbody2D::Position() const {
    if (_impl->body) return {_impl->body->GetPosition().x, _impl->body->GetPosition().y};
    return ObjectPtr() ? Vec2{Object().Position().x, Object().Position().y} : Vec2{};
}

void Rigidbody2D::SetPosition(Vec2 p) {
    if (!ObjectPtr()) return;
    SceneObject& o = Object();
    // The object keeps its own z, since the 2D world knows only x and y.
    o.SetPosition({p.x, p.y, o.Position().z});
    // Box2D does not accept a new transform while its world is locked, so only the object moves
    // then.
    if (!_impl->body || _impl->world->Locked()) return;
    Vec3 now = o.Position();
    _impl->position = {now.x, now.y};
    _impl->body->SetTransform(b2Vec2(now.x, now.y), _impl->body->GetAngle());
    // SetTransform does not wake a sleeping body, which would otherwise hang at its new place.
    _impl->body->SetAwake(true);
}

Vec2 Rigidbody2D::Velocity() const {
    if (!_impl->body) return _impl->velocity;
    b2Vec2 v = _impl->body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (_impl->body) _impl->body->SetLinearVelocity(b2Vec2(v.x, v.y));
    else _impl->velocity = v;
}

float Rigidbody2D::Rotation() const {
    // Box2D does not wrap its angle: two full turns read as 720 degrees.
    if (_impl->body) return _impl->body->GetAngle() * kRadToDeg;
    return ObjectPtr() ? Object().Rotation().AngleZ() : 0.0f;
}

void Rigidbody2D::SetRotation(float degrees) {
    if (!ObjectPtr()) return;
    SceneObject& o = Object();
    o.SetRotation(Quat::AngleAxis(degrees, {0, 0, 1}));
    if (!_impl->body || _impl->world->Locked()) return;
    // `_impl` keeps the angle in degrees as the object reports it, while Box2D takes radians: 90
    // becomes about 1.571.
    _impl->angle = o.Rotation().AngleZ();
    _impl->body->SetTransform(_impl->body->GetPosition(), degrees * kDegToRad);
    _impl->body->SetAwake(true);
}

float Rigidbody2D::AngularVelocity() const {
    return _impl->body ? _impl->body->GetAngularVelocity() * kRadToDeg : _impl->angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (_impl->body) _impl->body->SetAngularVelocity(degreesPerSecond * kDegToRad);
    else _impl->angularVelocity = degreesPerSecond;
}

// False without a Box2D body.
bool Rigidbody2D::Awake() const { return _impl->body && _impl->body->IsAwake(); }

}  // namespace platform
