/*
 * Connects 2D shape components to their scene's 2D physics world, which they join on enable and
 * leave on disable or destruction. Each setter stores its value and then reports a shape change,
 * which does nothing while the shape is in no world. Values set before enabling are simply kept
 * until then.
 */
#include "platform/physics/Collider2D.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsImpl2D.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace platform {

namespace {
const bool kBox = BehaviourRegistry::Add<BoxCollider2D>("BoxCollider2D");
const bool kCircle = BehaviourRegistry::Add<CircleCollider2D>("CircleCollider2D");
const bool kEdge = BehaviourRegistry::Add<EdgeCollider2D>("EdgeCollider2D");
}  // namespace

Collider2D::Collider2D() : _impl(std::make_unique<Impl>()) {}

Collider2D::~Collider2D() {
    // Covers a shape destroyed while still in a world, which could otherwise keep a reference to
    // it.
    if (_impl->world) _impl->world->RemoveCollider(*this);
}

void Collider2D::Fields(FieldVisitor& f) {
    f("offset", _offset);
    f("friction", _friction);
    f("bounciness", _bounciness);
    f("density", _density);
}

void Collider2D::OnEnable() {
    if (Scene* s = Object().GetScene()) PhysicsWorld2D::Of(*s).AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (_impl->world) _impl->world->RemoveCollider(*this);
}

void Collider2D::SetOffset(Vec2 o) {
    _offset = o;
    Internal_ShapeChanged();
}

void Collider2D::SetMaterial(float friction, float bounciness, float density) {
    _friction = friction;
    _bounciness = bounciness;
    _density = density;
    // Friction, bounciness and density take the same path as a new shape, so one call for all
    // three reports one change.
    Internal_ShapeChanged();
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    if (_impl->world) return _impl->owner;
    // A shape without an object has no parents to search, hence the check.
    return ObjectPtr() ? Object().GetBehaviourInParent<Rigidbody2D>() : nullptr;
}

void Collider2D::Internal_ShapeChanged() {
    if (_impl->world) _impl->world->ColliderChanged(*this);
}

void BoxCollider2D::Fields(FieldVisitor& f) {
    Collider2D::Fields(f);
    f("size", _size);
}

void BoxCollider2D::SetSize(Vec2 s) {
    _size = s;
    Internal_ShapeChanged();
}

void CircleCollider2D::Fields(FieldVisitor& f) {
    Collider2D::Fields(f);
    f("radius", _radius);
}

void CircleCollider2D::SetRadius(float r) {
    _radius = r;
    Internal_ShapeChanged();
}

void EdgeCollider2D::Fields(FieldVisitor& f) {
    Collider2D::Fields(f);
    f("points", _points);
}

void EdgeCollider2D::SetPoints(std::vector<float> points) {
    // Taken by value and moved, so passing a temporary avoids copying the points.
    _points = std::move(points);
    Internal_ShapeChanged();
}

}  // namespace platform
