#include "platform/ui/Graphic.h"

#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void Graphic::Fields(FieldVisitor& f) {
    f("color", _color);
    f("raycastTarget", _raycastTarget);
}

RectTransform* Graphic::Rect() const { return ObjectPtr() ? Object().GetBehaviour<RectTransform>() : nullptr; }

Color Graphic::DrawColor() const {
    if (!_dimmed) return _color;
    return {_color.r * kDimmed.r, _color.g * kDimmed.g, _color.b * kDimmed.b, _color.a * kDimmed.a};
}

}  // namespace platform
