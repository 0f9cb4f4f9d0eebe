#pragma once
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"

namespace platform {

class RectTransform;

// Base of drawn UI elements. `raycastTarget` decides whether pointer hits land on it.
// Editor fields: color, raycastTarget.
class Graphic : public Behaviour {
public:
    void Fields(FieldVisitor& f) override;
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }
    RectTransform* Rect() const;

    struct DrawContext;
    virtual void Draw(DrawContext&) {}

protected:
    Color _color = Color::White();
    bool _raycastTarget = true;
};

}  // namespace platform
