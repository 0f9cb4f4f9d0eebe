#pragma once
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"

namespace platform {

class RectTransform;

// A horizontal bar whose fill rectangle spans `value` (0..1) of the slider's width.
// The fill's anchors are set to (0, 0)..(value, 1). While interactable, pressing or dragging on
// the slider sets the value from the pointer's x. Editor fields: value, fillRect, interactable.
class Slider : public Behaviour, public PointerHandler {
public:
    void Fields(FieldVisitor& f) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    float Value() const { return _value; }
    // Clamped to 0..1.
    void SetValue(float v);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    void SetFillRect(RectTransform* fill);

private:
    float _value = 0;
    bool _interactable = false;
    Ref<RectTransform> _fillRect;

    void ApplyFill();
    void SetFromPointer(const PointerEventData& e);
};

}  // namespace platform
