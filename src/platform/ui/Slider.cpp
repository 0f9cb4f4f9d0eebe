/*
 * Keeps a value within 0 to 1 and shows it through the right anchor of a fill rectangle. The
 * loaded value and pointer input both go through SetValue, which limits the value and has
 * ApplyFill write the anchors.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<Slider>("Slider");
}

void Slider::Fields(FieldVisitor& f) {
    f("value", _value);
    f("fillRect", _fillRect);
    f("interactable", _interactable);
}

void Slider::OnCreate() {
    SetValue(_value);
}

void Slider::SetFillRect(RectTransform* fill) {
    _fillRect = Ref<RectTransform>(fill);
    ApplyFill();
}

// Reapplied each frame, so anchors changed elsewhere return to the value.
void Slider::OnFrame() { ApplyFill(); }

void Slider::SetValue(float v) {
    // NaN (a goal of zero divides to it) reads as empty rather than poisoning the layout.
    _value = std::isnan(v) ? 0 : std::clamp(v, 0.0f, 1.0f);
    ApplyFill();
}

void Slider::ApplyFill() {
    RectTransform* fill = _fillRect.Get();
    if (!fill) return;
    if (fill->AnchorMin() != Vec2{0, 0}) fill->SetAnchorMin({0, 0});
    if (fill->AnchorMax() != Vec2{_value, 1}) fill->SetAnchorMax({_value, 1});
}

void Slider::OnPointerDown(PointerEventData& e) { SetFromPointer(e); }

void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e); }

void Slider::SetFromPointer(const PointerEventData& e) {
    if (!_interactable) return;
    RectTransform* rect = Object().GetBehaviour<RectTransform>();
    if (!rect) return;
    auto r = rect->ScreenRectangle();
    // A pointer at 150 on a slider starting at 100 and 200 wide gives 0.25; past either end
    // SetValue clamps. Zero width would divide by zero.
    if (r.w > 0) SetValue((e.position.x - r.x) / r.w);
}

}  // namespace platform
