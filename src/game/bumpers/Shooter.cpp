/*
 * Plays a launcher's shot and unlock feedback and passes price and lock calls on to the
 * LockableSlot. The record is named after the object, so the flag can be restored at creation,
 * with no index to wait for.
 */
#include "game/bumpers/Shooter.h"

#include "game/save/SaveNames.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleEffect.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Shooter>("Shooter");

constexpr float kShotPunchDuration = 0.3f;
}  // namespace

void Shooter::Fields(platform::FieldVisitor& f) {
    f("initPos", initPos);
    f("shotDirection", shotDirection);
    f("modelRoot", modelRoot);
    f("_headModel", _headModel);
    f("_effect", _effect);
    _slot.Fields(f);
    f("_scaleAnimation", _scaleAnimation);
}

void Shooter::OnCreate() { _slot.Restore(RecordName()); }

void Shooter::PlayShotAnimation() {
    if (_scaleTweener.IsActive()) _scaleTweener.Complete();
    if (!_headModel) return;
    _scaleTweener = platform::Tween::PunchScale(*_headModel, _scaleAnimation, kShotPunchDuration, 10, 1);
}

void Shooter::PlayEffect() {
    if (_effect) _effect->Play();
}

void Shooter::SetPrice(Amount price, bool canUnlock) { _slot.SetPrice(price, canUnlock); }

void Shooter::Unlock() {
    // Unlock returns true only when the flag really changed, so a repeated call is logged but
    // plays no effect.
    if (_slot.Unlock(Object().Name(), RecordName())) PlayEffect();
}

void Shooter::ResetData() { _slot.ResetData(RecordName()); }

// Renaming the object points it at another record, so a saved unlock would no longer be found.
std::string Shooter::RecordName() const { return SaveNames::Shooter(Object().Name()); }
