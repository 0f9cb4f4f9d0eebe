#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace platform {

// The view onto the field: it sits at negative z and looks along +z at the plane z = 0.
// Orthographic: `orthographicSize` is half the visible height in world units; the width follows
// the screen's aspect. Screen points are pixels with the origin at the bottom-left. Orthographic,
// because the field is one plane seen square on: sizes and aim directions map linearly between
// screen and field, whatever a body's depth. Editor fields: orthographicSize, background.
class Camera : public Behaviour {
public:
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* Main();

    // (x, y) in pixels and z = distance in front of the camera, to a world point.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // World point to (x, y) pixels and z = distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Screen pixels per world unit (the screen height spans 2 * orthographicSize).
    float PixelsPerUnit() const;
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float s) { _orthographicSize = s; }
    Color Background() const { return _background; }
    void SetBackground(Color c) { _background = c; }
    // Enabled cameras in the order they were enabled.
    static const std::vector<Camera*>& All();

private:
    float _orthographicSize = 8;
    Color _background{0.1f, 0.1f, 0.14f, 1};
};

}  // namespace platform
