/*
 * Listens for refused taps on a button and answers each with an event and a short sideways tween.
 * The listener leads to Refuse, which other code may also call directly. The tween handle is kept
 * between calls, so that a new shake can first finish the one before it.
 */
#include "game/visuals/RefusalShake.h"

#include "game/GameEvents.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/EventBus.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<RefusalShake>("RefusalShake");
constexpr int kVibrato = 6;
}  // namespace

void RefusalShake::Fields(platform::FieldVisitor& f) {
    f("_button", _button);
    f("_target", _target);
    f("_distance", _distance);
    f("_seconds", _seconds);
}

void RefusalShake::OnCreate() {
    platform::Button* button = _button ? _button.Get() : Object().GetBehaviour<platform::Button>();
    if (!button) return;
    // The listener stays with the button, so it holds a Ref and looks the component up at each tap
    // instead of keeping a bare pointer. A disabled component ignores the tap.
    platform::Ref<RefusalShake> self(this);
    button->AddRefusedListener([self] {
        if (RefusalShake* s = self.Get(); s && s->IsActiveAndEnabled()) s->Refuse();
    });
}

void RefusalShake::Refuse() {
    platform::EventBus::Raise(GameEvents::kRefused);
    // A shake still running ends at rest first, so taps in a row never walk the target away.
    if (_shake.IsActive()) _shake.Complete();
    platform::SceneObject* target = _target ? _target.Get() : &Object();
    if (!target) return;
    const platform::Vec3 punch{_distance, 0, 0};
    if (auto* rect = target->GetBehaviour<platform::RectTransform>()) {
        // Only x is tweened and the setter puts back the present y, so a vertical move made during
        // the shake survives. The other branch writes the whole local position.
        _shake = platform::Tween::Punch([rect] { return platform::Vec3{rect->AnchoredPosition().x, 0, 0}; },
                                        [rect](platform::Vec3 v) { rect->SetAnchoredPosition({v.x, rect->AnchoredPosition().y}); },
                                        punch, _seconds, kVibrato);
    } else {
        _shake = platform::Tween::Punch([target] { return target->LocalPosition(); },
                                        [target](platform::Vec3 v) { target->SetLocalPosition(v); }, punch, _seconds,
                                        kVibrato);
    }
    // The lambdas hold bare pointers, so the tween is tied to the object they move.
    _shake.SetTarget(*target).SetRealtime();
}
