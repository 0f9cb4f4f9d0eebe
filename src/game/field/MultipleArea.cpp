/*
 * Hands a ball that enters the trigger to its own AddBall, with the ratio and this area.
 */
#include "game/field/MultipleArea.h"

#include "game/field/Ball.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<MultipleArea>("MultipleArea");
}  // namespace

void MultipleArea::Fields(platform::FieldVisitor& f) { f("_addNumberRatio", _addNumberRatio); }

void MultipleArea::OnTriggerEntry(platform::Collider& other) {
    // The Ball is looked up on the body's object; colliders without a body, or bodies without a
    // Ball, are ignored.
    platform::Rigidbody* body = other.AttachedRigidbody();
    if (!body) return;
    if (Ball* ball = body->Object().GetBehaviour<Ball>()) ball->AddBall(_addNumberRatio, this);
}
