#include "game/field/BallBase.h"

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
    platform::Rigidbody* b = _body.Get();
    if (!b || b->UseGravity()) return;
    b->SetUseGravity(true);
    b->SetVelocity(b->Velocity().Normalized() * _velocityAfterFirstCollison);
}

void BallBase::CheckVelocity() {
    platform::Rigidbody* b = _body.Get();
    if (!b) return;
    platform::Vec3 v = b->Velocity();
    float cap = _maxVerticalSpeed.y;
    if (v.Length() > cap) b->SetVelocity(v.Normalized() * cap);
}
