#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace platform {

// The view onto the field: it sits at negative z and looks along +z at the plane z = 0.
// Orthographic: `orthographicSize` is half the height of the reference view in world units, and
// `referenceAspect` (width / height, 9:16 by default) its width. The reference view fits the
// screen whole: a taller screen keeps its width and shows more above or below it, a wider one keeps
// its height and shows more at the sides. `anchor` places it in the screen where room is left
// ((0.5, 0): bottom centre); (0.5, 0.5) keeps it centred. Screen points are pixels with the origin
// at the bottom-left. Orthographic, because the field is one plane seen square on: sizes and aim
// directions map linearly between screen and field, whatever a body's depth.
// Editor fields: orthographicSize, referenceAspect, anchor, background.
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
    // WorldToScreenPoint's mapping as it stands now, taken once for the many points of a frame's
    // drawing: the same arithmetic, without finding the screen and the view again per point.
    struct Projection {
        Vec2 size, centre;
        float pixelsPerUnit = 1, eyeZ = 0;
        Vec3 ToScreen(Vec3 world) const {
            return {size.x / 2 + (world.x - centre.x) * pixelsPerUnit, size.y / 2 + (world.y - centre.y) * pixelsPerUnit,
                    world.z - eyeZ};
        }
    };
    Projection Project() const;
    // Screen pixels per world unit: the reference view just fits the screen.
    float PixelsPerUnit() const;
    // World rectangles (min, max corners at z of the camera's plane) of the reference view and of
    // what the screen shows; equal on a screen of the reference's shape.
    struct Rect {
        Vec2 min, max;
    };
    Rect ReferenceRect() const;
    Rect VisibleRect() const;
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float s) { _orthographicSize = s; }
    Color Background() const { return _background; }
    void SetBackground(Color c) { _background = c; }
    // Enabled cameras in the order they were enabled.
    static const std::vector<Camera*>& All();

private:
    // World point at the screen's centre.
    Vec2 ScreenCentre() const;

    float _orthographicSize = 8;
    float _referenceAspect = 9.0f / 16.0f;
    Vec2 _anchor{0.5f, 0.5f};
    Color _background{0.1f, 0.1f, 0.14f, 1};
};

}  // namespace platform
