#include "platform/ui/Graphic.h"

#include <cmath>

#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include "platform/core/RunInstances.h"

namespace platform {

namespace {
std::vector<Graphic*>& Targets() { return RunInstances<Graphic>(); }
constexpr size_t kNone = static_cast<size_t>(-1);
}  // namespace

// The raycast flag is read before and applied after the visit, so data and copies that change
// it keep the list of targets right.
void Graphic::Fields(FieldVisitor& f) {
    f("color", _color);
    bool target = _raycastTarget;
    f("raycastTarget", target);
    SetRaycastTarget(target);
}

void Graphic::OnEnable() {
    if (_raycastTarget) Register();
}

void Graphic::OnDisable() { Unregister(); }

void Graphic::SetRaycastTarget(bool on) {
    _raycastTarget = on;
    if (on && Internal_EnableCalled()) Register();
    else if (!on) Unregister();
}

const std::vector<Graphic*>& Graphic::RaycastTargets() { return Targets(); }

void Graphic::Register() {
    if (_targetIndex != kNone) return;
    _targetIndex = Targets().size();
    Targets().push_back(this);
}

// Swap with the last and pop: O(1) whatever the number of targets.
void Graphic::Unregister() {
    if (_targetIndex == kNone) return;
    auto& all = Targets();
    all[_targetIndex] = all.back();
    all[_targetIndex]->_targetIndex = _targetIndex;
    all.pop_back();
    _targetIndex = kNone;
}

RectTransform* Graphic::Rect() const { return ObjectPtr() ? Object().GetBehaviour<RectTransform>() : nullptr; }

float Graphic::ScreenScale() const { return ObjectPtr() ? std::fabs(Object().WorldScale().y) : 0.0f; }

Color Graphic::DrawColor() const {
    if (!_dimmed) return _color;
    return {_color.r * kDimmed.r, _color.g * kDimmed.g, _color.b * kDimmed.b, _color.a * kDimmed.a};
}

}  // namespace platform
