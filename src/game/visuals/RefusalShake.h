#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

namespace platform {
class Button;
class SceneObject;
}  // namespace platform

// A tap on a button the player cannot use yet (not money enough, no free box) shakes `_target`
// sideways and raises the "Refused" notification, which plays the refusal sound: the game
// answers every tap. A UI target shakes its anchored x, a field object its local x. The shake runs
// in real time, so it also answers while play stands still.
// Editor fields: _button (default: the button on this object), _target (default: this object),
// _distance (canvas pixels or world units), _seconds.
class RefusalShake : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;

    // Shakes and raises the notification, as a refused tap does.
    void Refuse();
    bool Shaking() const { return _shake.IsPlaying(); }

private:
    platform::Ref<platform::Button> _button;
    platform::Ref<platform::SceneObject> _target;
    float _distance = 10;
    float _seconds = 0.35f;
    platform::Tween _shake;
};
