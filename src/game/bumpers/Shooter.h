#pragma once
#include <string>

#include "game/bumpers/LockableSlot.h"
#include "game/economy/Amount.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"
#include "platform/tween/Tween.h"

namespace platform {
class Button;
class ParticleEffect;
class SceneObject;
}  // namespace platform

// A launcher at the top of the field. The level fires from `initPos` while that object is
// active in the scene, and turns `modelRoot` toward the aim. A locked shooter shows a lock,
// price and unlock button; its unlock is saved under the shooter's object name. The unlock
// button's click is wired in data to the action "Shooter.Unlock", which the manager binds.
class Shooter : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;

    // Punches the head model; a punch still running is completed first, so each starts at rest.
    void PlayShotAnimation();
    void PlayEffect();
    // Price label and unlock button; applied whether locked or not.
    void SetPrice(Amount price, bool canUnlock);
    // Logs (also when already unlocked), unlocks, saves the flag and plays the effect. The
    // caller has paid.
    void Unlock();
    void ResetData();
    bool isUnlock() const { return _slot.isUnlock(); }
    platform::Button* unlockButton() const { return _slot.unlockButton(); }

    platform::Ref<platform::SceneObject> initPos;
    platform::Vec3 shotDirection{0, -1, 0};
    platform::Ref<platform::SceneObject> modelRoot;

private:
    std::string RecordName() const;

    platform::Ref<platform::SceneObject> _headModel;
    platform::Ref<platform::ParticleEffect> _effect;
    LockableSlot _slot{{.priceOnlyWhileLocked = false, .logsEveryUnlock = true}};
    platform::Vec3 _scaleAnimation{0, 0.5f, 0};
    platform::Tween _scaleTweener;
};
