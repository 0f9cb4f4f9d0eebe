/*
 * Pairs clickTargets with clickActions by index into listeners once, at creation; these join the
 * ones added in code. A pointer click then runs either the listeners or the refused callbacks,
 * depending on _interactable, which also drives the graphic's dimming.
 */
#include "platform/ui/Button.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/ClickBindings.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<Button>("Button");
}

void Button::Fields(FieldVisitor& f) {
    f("interactable", _interactable);
    f("targetGraphic", _targetGraphic);
    f("clickTargets", _clickTargets);
    f("clickActions", _clickActions);
}

// Data-wired clicks: a missing target or an unknown action is a data error, reported once here
// rather than on every click.
void Button::OnCreate() {
    if (_clickTargets.size() != _clickActions.size())
        Log::Error("Button " + Object().PathName() + ": clickTargets and clickActions differ in length");
    // Only full pairs are wired: with 3 targets and 2 actions, the third target gets no listener.
    size_t n = std::min(_clickTargets.size(), _clickActions.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = _clickActions[i];
        const ClickBindings::Action* action = ClickBindings::Find(name);
        if (!action) {
            Log::Error("Button " + Object().PathName() + ": unknown click action \"" + name + "\"");
            continue;
        }
        Ref<SceneObject> target = _clickTargets[i];
        if (!target) {
            Log::Error("Button " + Object().PathName() + ": click target " + std::to_string(i) + " is empty");
            continue;
        }
        ClickBindings::Action fn = *action;
        // Captures the Ref, not a raw pointer, so the target is resolved again at each click and a
        // null result skips the action.
        _listeners.push_back([target, fn] {
            if (SceneObject* o = target.Get()) fn(*o);
        });
    }
    if (Graphic* g = _targetGraphic.Get()) g->Internal_SetDimmed(!_interactable);
}

void Button::OnFrame() {
    // SetInteractable only stores the flag; the graphic picks it up here.
    if (Graphic* g = _targetGraphic.Get()) g->Internal_SetDimmed(!_interactable);
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled()) return;
    if (_interactable) {
        Click();
        return;
    }
    // Iterates a copy because a callback may call AddRefusedListener, and growing _refused
    // mid-loop would invalidate the iteration.
    auto refused = _refused;
    for (auto& fn : refused) fn();
}

void Button::Click() {
    if (!_interactable) return;
    // A listener may add or remove listeners; call the ones present when the click began.
    auto listeners = _listeners;
    for (auto& fn : listeners) fn();
}

}  // namespace platform
