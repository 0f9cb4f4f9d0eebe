#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"
#include "platform/tween/Tween.h"
#include "platform/ui/PointerHandler.h"

namespace platform {
class RectTransform;
}

namespace Orvane::UI {

// Sinks a UI button while it is pressed and bounces it back on release or when the pointer
// slides off. The press and rest heights are absolute anchored y values (`_pressY` and 0);
// x is never touched.
class ButtonPressAnimation : public platform::Behaviour, public platform::PointerHandler {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    // A button disabled in the middle of a press comes back at its rest position.
    void OnEnable() override;
    void OnDestroy() override { KillTween(); }

    void OnPointerDown(platform::PointerEventData&) override;
    void OnPointerUp(platform::PointerEventData&) override { Release(); }
    void OnPointerExit(platform::PointerEventData&) override { Release(); }

    static constexpr float kPressSeconds = 0.05f;
    static constexpr float kReleaseSeconds = 0.25f;

private:
    void Release();
    // Kills a playing tween where it stands (no completion) and forgets the handle.
    void KillTween();
    // Tweens the anchored y of `_root` to `y`; the handle clears itself when the tween completes.
    void TweenY(float y, float seconds, platform::Ease ease);

    platform::Ref<platform::RectTransform> _root;
    float _pressY = -15;
    platform::Tween _tweener;
    platform::Vec3 _baseAnchorPosition{};
};

}  // namespace Orvane::UI
