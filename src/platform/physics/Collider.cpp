/*
 * Connects collider components to their scene's physics world. Enabling a collider adds it to the
 * world, and disabling or destroying it takes it out. In between, the setters store the new value
 * and then tell the world. A collider in no world only stores values, so it can be configured
 * before it is enabled.
 */
#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {
// These run at static initialisation and register each type under the given name; the bools exist
// only to trigger the calls.
const bool kSphere = BehaviourRegistry::Add<SphereCollider>("SphereCollider");
const bool kBox = BehaviourRegistry::Add<BoxCollider>("BoxCollider");
const bool kCapsule = BehaviourRegistry::Add<CapsuleCollider>("CapsuleCollider");
const bool kCylinder = BehaviourRegistry::Add<CylinderCollider>("CylinderCollider");
}  // namespace

Collider::Collider() : _impl(std::make_unique<Impl>()) {}

Collider::~Collider() {
    // Derived members are already destroyed here, so RemoveCollider must work from the base part
    // alone.
    if (_impl->world) _impl->world->RemoveCollider(*this);
}

void Collider::Fields(FieldVisitor& f) {
    f("isTrigger", _isTrigger);
    f("center", _center);
    f("bounciness", _material.bounciness);
    f("friction", _material.friction);
}

void Collider::OnEnable() {
    if (Scene* s = Object().GetScene()) PhysicsWorld::Of(*s).AddCollider(*this);
}

void Collider::OnDisable() {
    if (_impl->world) _impl->world->RemoveCollider(*this);
}

void Collider::SetTrigger(bool on) {
    // An unchanged value returns early and spares the world an update.
    if (_isTrigger == on) return;
    _isTrigger = on;
    Internal_ShapeChanged();
}

void Collider::SetCenter(Vec3 c) {
    if (_center == c) return;
    _center = c;
    Internal_ShapeChanged();
}

void Collider::SetMaterial(PhysicsMaterial m) {
    _material = m;
    // The material has its own call, so changing it does not report a shape change.
    if (_impl->world) _impl->world->ApplyMaterial(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // In a world the recorded owner answers; outside one, the object and its parents are searched.
    if (_impl->world) return _impl->owner;
    return ObjectPtr() ? Object().GetBehaviourInParent<Rigidbody>() : nullptr;
}

void Collider::Internal_ShapeChanged() {
    if (_impl->world) _impl->world->ColliderChanged(*this);
}

void SphereCollider::Fields(FieldVisitor& f) {
    // The base fields are visited first, then the shape's own.
    Collider::Fields(f);
    f("radius", _radius);
}

void SphereCollider::SetRadius(float r) {
    // Unlike in SetCenter, an equal value is not filtered out and still reports a change.
    _radius = r;
    Internal_ShapeChanged();
}

void BoxCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("size", _size);
}

void BoxCollider::SetSize(Vec3 s) {
    _size = s;
    Internal_ShapeChanged();
}

void CapsuleCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("radius", _radius);
    f("height", _height);
    f("direction", _direction);
}

void CapsuleCollider::SetRadius(float r) {
    _radius = r;
    Internal_ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    _height = h;
    Internal_ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    _direction = axis;
    Internal_ShapeChanged();
}

void CylinderCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("radius", _radius);
    f("height", _height);
    f("direction", _direction);
}

void CylinderCollider::SetRadius(float r) {
    _radius = r;
    Internal_ShapeChanged();
}

void CylinderCollider::SetHeight(float h) {
    _height = h;
    Internal_ShapeChanged();
}

void CylinderCollider::SetDirection(int axis) {
    _direction = axis;
    Internal_ShapeChanged();
}

}  // namespace platform
