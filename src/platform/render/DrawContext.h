#pragma once
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/Camera.h"
#include "platform/render/Painter.h"
#include "platform/render/Renderer.h"

namespace platform {

// What a field renderer draws with: the painter and the camera that maps world to pixels.
// The camera's mapping is taken once for the frame.
struct Renderer::DrawContext {
    Painter& painter;
    const Camera& camera;
    Camera::Projection view = camera.Project();

    Vec2 ToScreen(Vec3 world) const {
        Vec3 s = view.ToScreen(world);
        return {s.x, s.y};
    }
    // Screen pixels per world unit at the field plane.
    float PixelsPerUnit() const { return view.pixelsPerUnit; }
};

}  // namespace platform
