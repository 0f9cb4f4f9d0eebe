#pragma once
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"

namespace platform {

class RectTransform;

// A horizontal bar whose fill rectangle spans `value` (0..1) of the slider's width.
// Editor fields: value, fillRect, interactable.
class Slider : public Behaviour {
public:
    void Fields(FieldVisitor& f) override;
    void OnFrame() override;
    float Value() const { return _value; }
    // Clamped to 0..1.
    void SetValue(float v);

private:
    float _value = 0;
    bool _interactable = false;
    Ref<RectTransform> _fillRect;
};

}  // namespace platform
