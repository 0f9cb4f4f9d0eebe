#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/tween/Tween.h"

namespace platform {
class Button;
class ParticleEffect;
class SceneObject;
class TextLabel;
}  // namespace platform

// A launcher at the top of the field. The level fires from `initPos` while that object is
// active in the scene, and turns `modelRoot` toward the aim. A locked shooter shows a lock,
// price and unlock button; its unlock is saved under the shooter's object name. The unlock
// button's click is wired in data to the action "Shooter.Unlock".
class Shooter : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;

    // Punches the head model; a punch still running is completed first, so each starts at rest.
    void PlayShotAnimation();
    void PlayEffect();
    // Price label and unlock button; applied whether locked or not.
    void SetPrice(int price, bool canUnlock);
    // Logs, unlocks, plays the effect, charges the manager above and saves the flag.
    void Unlock();
    void ResetData();
    bool isUnlock() const { return _isUnlock; }

    platform::Ref<platform::SceneObject> initPos;
    platform::Vec3 shotDirection{0, -1, 0};
    platform::Ref<platform::SceneObject> modelRoot;

private:
    void ShowLook();
    void SaveData();
    void LoadData();

    platform::Ref<platform::SceneObject> _headModel;
    platform::Ref<platform::ParticleEffect> _effect;
    platform::Ref<platform::SceneObject> _unlockRoot;
    platform::Ref<platform::SceneObject> _lockRoot;
    platform::Ref<platform::TextLabel> _priceText;
    platform::Ref<platform::Button> _unlockButton;
    platform::Color _cannotUnlockColor{1, 1, 1, 0.4f};
    bool _isUnlock = true;
    platform::Vec3 _scaleAnimation{0, 0.5f, 0};
    platform::Tween _scaleTweener;
};
