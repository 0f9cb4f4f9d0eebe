#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"

namespace platform {

class RectTransform;

// Base of drawn UI elements. `raycastTarget` decides whether pointer hits land on it.
// Editor fields: color, raycastTarget.
class Graphic : public Behaviour {
public:
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on);
    // Active, enabled graphics that take pointer hits, in no particular order: the hover test
    // looks at these alone, not at every text and popup of a canvas.
    static const std::vector<Graphic*>& RaycastTargets();
    // The object's rectangle; null when it has none (then nothing is drawn or hit).
    RectTransform* Rect() const;
    // The colour drawn: the colour, dimmed while a button that targets this graphic is not interactable.
    Color DrawColor() const;
    // What dimming multiplies the colour by, channel by channel.
    static constexpr Color kDimmed{0.78f, 0.78f, 0.78f, 0.5f};
    // Screen pixels per canvas pixel at this object: the canvas factor and every scale below it.
    float ScreenScale() const;
    void Internal_SetDimmed(bool on) { _dimmed = on; }

    struct DrawContext;
    virtual void Draw(DrawContext&) {}

protected:
    Color _color = Color::White();
    bool _raycastTarget = true;
    bool _dimmed = false;
    size_t _targetIndex = static_cast<size_t>(-1);
    void Register();
    void Unregister();
};

}  // namespace platform
