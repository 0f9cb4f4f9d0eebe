/*
 * Keeps the enabled cameras in one shared list and converts points between screen pixels and world
 * units. Both conversions start from the screen size and the scale given by PixelsPerUnit, so they
 * undo each other.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/FieldVisitor.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace platform {

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}

Vec2 ScreenSize() {
    // Without a runtime there is no input state to ask, so a fixed portrait size is used. The
    // minimum of 1 below keeps the scale above zero for ScreenToWorldPoint's division.
    if (!Runtime::Exists()) return {540, 960};
    InputState& in = Runtime::Current().Inputs();
    return {static_cast<float>(std::max(1, in.ScreenWidth())), static_cast<float>(std::max(1, in.ScreenHeight()))};
}

const bool kRegistered = BehaviourRegistry::Add<Camera>("Camera");
}  // namespace

void Camera::Fields(FieldVisitor& f) {
    f("orthographicSize", _orthographicSize);
    f("background", _background);
}

void Camera::OnEnable() { Registry().push_back(this); }

// Erasing keeps the others in order, which Main's fallback relies on.
void Camera::OnDisable() { std::erase(Registry(), this); }

const std::vector<Camera*>& Camera::All() { return Registry(); }

Camera* Camera::Main() {
    for (Camera* c : Registry())
        if (c->Object().Tag() == "MainCamera") return c;
    return Registry().empty() ? nullptr : Registry().front();
}

float Camera::PixelsPerUnit() const {
    // A zero or negative size would divide by zero or flip the view. Size 8 on a 960-pixel screen
    // gives 960 / 16 = 60.
    float half = _orthographicSize > 1e-6f ? _orthographicSize : 1e-6f;
    return ScreenSize().y / (2 * half);
}

// Orthographic: depth only shifts z; x and y map linearly around the screen centre.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = ScreenSize();
    float ppu = PixelsPerUnit();
    Vec3 eye = Object().Position();
    return {eye.x + (screen.x - size.x / 2) / ppu, eye.y + (screen.y - size.y / 2) / ppu, eye.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 size = ScreenSize();
    float ppu = PixelsPerUnit();
    Vec3 eye = Object().Position();
    return {size.x / 2 + (world.x - eye.x) * ppu, size.y / 2 + (world.y - eye.y) * ppu, world.z - eye.z};
}

}  // namespace platform
