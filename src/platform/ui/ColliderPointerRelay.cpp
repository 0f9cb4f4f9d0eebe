/*
 * Turns a pointer's press, hold and release into collider callbacks on one object. The press picks
 * the collider and remembers its object; held frames and the release go to that object without
 * picking again. Frame is expected after the frame's events, because the first Frame after a press
 * only clears a flag.
 */
#include "platform/ui/ColliderPointerRelay.h"

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace platform {

namespace {
// The run's picker; empty for the physics ray.
struct PickerSetting : RuntimeSettings {
    ColliderPointerRelay::Picker picker;
};

ColliderPointerRelay::Picker& CurrentPicker() { return Runtime::Current().Settings<PickerSetting>().picker; }

template <class Fn>
void Send(SceneObject* o, Fn fn) {
    if (!o) return;
    // A handler may destroy the object or add behaviours; walk a snapshot of live behaviours.
    std::vector<Ref<Behaviour>> targets;
    for (auto& b : o->Behaviours())
        if (b->IsActiveAndEnabled()) targets.emplace_back(b.get());
    for (auto& t : targets)
        if (Behaviour* b = t.Get()) fn(*b);
}
}  // namespace

void ColliderPointerRelay::SetPicker(Picker picker) { CurrentPicker() = std::move(picker); }

void ColliderPointerRelay::Press(const PointerEventData& e) {
    _pressed.Reset();
    Collider* c = CurrentPicker() ? CurrentPicker()(e.position) : Physics::RaycastScreen(e.position);
    if (!c) return;
    _pressed = Ref<SceneObject>(c->ObjectPtr());
    _pressFrame = true;
    Send(_pressed.Get(), [&](Behaviour& b) { b.OnColliderPress(e); });
}

void ColliderPointerRelay::Frame(const PointerEventData& e, bool held) {
    // The press itself was this frame's event, so drags start one frame later.
    if (_pressFrame) {
        _pressFrame = false;
        return;
    }
    if (held && _pressed) Send(_pressed.Get(), [&](Behaviour& b) { b.OnColliderDrag(e); });
}

void ColliderPointerRelay::Release(const PointerEventData& e) {
    // Forgotten before sending: Pressed() is already null inside the release handlers, and a
    // second Release sends nothing.
    SceneObject* o = _pressed.Get();
    _pressed.Reset();
    _pressFrame = false;
    Send(o, [&](Behaviour& b) { b.OnColliderRelease(e); });
}

}  // namespace platform
