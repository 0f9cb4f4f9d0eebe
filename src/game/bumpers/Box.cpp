/*
 * Ties a tray slot's collider to its occupancy: filling the slot disables it, emptying it enables
 * it, and a bumper's drop skips disabled colliders.
 */
#include "game/bumpers/Box.h"

#include "game/bumpers/Bump.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/physics/Collider.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Box>("Box");
}

void Box::Fields(platform::FieldVisitor& f) { f("_collider", _collider); }

void Box::OnCreate() { TakeCollider(); }

void Box::TakeCollider() {
    if (!_collider) _collider = Object().GetBehaviourInChildren<platform::Collider>();
}

void Box::Init(int index) { _index = index; }

void Box::SetBumper(Bump* bump) {
    _havingBumper = bump;
    // Looked up again in case the box is filled before OnCreate has run.
    TakeCollider();
    if (_collider) _collider->SetEnabled(bump == nullptr);
}

void Box::BumperOut() { SetBumper(nullptr); }
