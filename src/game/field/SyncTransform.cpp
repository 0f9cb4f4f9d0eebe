/*
 * Pulls the target's transform onto its own object, reading it anew on each Sync and leaving the
 * object as it stands when the reference gives null.
 */
#include "game/field/SyncTransform.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<SyncTransform>("SyncTransform");
}  // namespace

void SyncTransform::Fields(platform::FieldVisitor& f) { f("target", target); }

void SyncTransform::Sync() {
    platform::SceneObject* t = target.Get();
    if (!t) return;
    Object().SetPosition(t->Position());
    Object().SetRotation(t->Rotation());
    Object().SetLocalScale(t->LocalScale());
}
