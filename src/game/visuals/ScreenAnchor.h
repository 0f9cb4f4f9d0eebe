#pragma once
#include "platform/core/Behaviour.h"
#include "platform/math/Vec3.h"

// Keeps a field object (a HUD label over the field) at its distance from a screen edge when the
// screen shows more than the camera's reference view: on a taller phone the money and the numbers
// stay at the top while the field keeps its place. `_vertical` 1 follows the top edge, 0 the
// bottom one, 0.5 the middle; `_horizontal` likewise from the left (0) to the right (1) edge, and
// a negative value leaves that axis alone. Editor fields: _vertical, _horizontal.
class ScreenAnchor : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnFrame() override;

    // Moves the object for the main camera and screen as they are now.
    void Follow();

private:
    float _vertical = 1;
    float _horizontal = -1;
    platform::Vec3 _rest{};  // local position in the reference view
};
