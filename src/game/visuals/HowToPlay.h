#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

namespace platform {
class RectTransform;
}

// A hint finger that swings from one side of its own rectangle to the other and back, endlessly.
class HowToPlay : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFirstFrame() override { Show(); }
    void OnDestroy() override;

    // Shows the hint; starts the swing unless one is already running.
    void Show();
    // Hides the hint and stops the swing.
    void Hide();

    static constexpr float kSwingSeconds = 1.2f;

private:
    platform::Ref<platform::RectTransform> _fingerTransform;
    platform::Tween _tweener;
};
