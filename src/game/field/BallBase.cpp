/*
 * Applies the BallFlight rules to a rigid body that has no number, level or goal. Contacts arrive
 * by callback, but the speed cap runs only when CheckVelocity is called.
 */
#include "game/field/BallBase.h"

#include "game/field/BallFlight.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<BallBase>("BallBase");
}  // namespace

void BallBase::Fields(platform::FieldVisitor& f) {
    f("_velocityAfterFirstCollison", _velocityAfterFirstCollison);
    f("_maxVerticalSpeed", _maxVerticalSpeed);
}

void BallBase::OnCreate() { _body = Object().GetBehaviour<platform::Rigidbody>(); }

void BallBase::OnContactBegin(const platform::Collision&) {
    if (platform::Rigidbody* b = _body.Get()) BallFlight::OnContact(*b, _velocityAfterFirstCollison);
}

// Only y of the limit is used, as a bound on the whole velocity.
void BallBase::CheckVelocity() {
    if (platform::Rigidbody* b = _body.Get()) BallFlight::CapSpeed(*b, _maxVerticalSpeed.y);
}
