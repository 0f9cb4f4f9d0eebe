/*
 * Converts between world units and screen pixels for an orthographic view and keeps the list of
 * enabled cameras. PixelsPerUnit fits the reference view into the screen, ScreenCentre turns the
 * spare room and the anchor into the world point shown mid-screen, and the conversions in both
 * directions build on these two. Nothing is cached: a call reads the screen size, fields and
 * object position afresh, so a Projection goes stale once one of them changes.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/FieldVisitor.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/RunInstances.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace platform {

namespace {
std::vector<Camera*>& Registry() { return RunInstances<Camera>(); }

Vec2 ScreenSize() {
    if (!Runtime::Exists()) return {InputState::kDefaultWidth, InputState::kDefaultHeight};
    InputState& in = Runtime::Current().Inputs();
    // At least one pixel each way keeps the scale above zero, which ScreenToWorldPoint divides by.
    return {static_cast<float>(std::max(1, in.ScreenWidth())), static_cast<float>(std::max(1, in.ScreenHeight()))};
}

const bool kRegistered = BehaviourRegistry::Add<Camera>("Camera");
}  // namespace

void Camera::Fields(FieldVisitor& f) {
    f("orthographicSize", _orthographicSize);
    f("referenceAspect", _referenceAspect);
    f("anchor", _anchor);
    f("background", _background);
}

void Camera::OnEnable() { Registry().push_back(this); }

// Erasing keeps the others in enabling order, which Main's fallback to the front entry relies on.
void Camera::OnDisable() { std::erase(Registry(), this); }

const std::vector<Camera*>& Camera::All() { return Registry(); }

Camera* Camera::Main() {
    for (Camera* c : Registry())
        if (c->Object().Tag() == "MainCamera") return c;
    return Registry().empty() ? nullptr : Registry().front();
}

float Camera::PixelsPerUnit() const {
    float half = _orthographicSize > 1e-6f ? _orthographicSize : 1e-6f;
    Vec2 size = ScreenSize();
    float byHeight = size.y / (2 * half);
    // Written as a negation so that a NaN aspect also falls back to the height alone.
    if (!(_referenceAspect > 0)) return byHeight;
    // With size 8 and aspect 9:16, a 1080 x 2400 screen gives 150 by height and 120 by width; 120
    // wins, so 20 units show instead of 16.
    return std::min(byHeight, size.x / (2 * half * _referenceAspect));
}

Camera::Rect Camera::ReferenceRect() const {
    Vec3 eye = Object().Position();
    float halfH = _orthographicSize;
    float halfW = _referenceAspect > 0 ? halfH * _referenceAspect : ScreenSize().x / PixelsPerUnit() / 2;
    return {{eye.x - halfW, eye.y - halfH}, {eye.x + halfW, eye.y + halfH}};
}

// The room the screen has beyond the reference view is shared out by the anchor: all of it above
// the view with an anchor y of 0, half above and half below at 0.5.
Vec2 Camera::ScreenCentre() const {
    Rect ref = ReferenceRect();
    Vec2 shown = ScreenSize() / PixelsPerUnit();
    Vec2 extra{std::max(0.0f, shown.x - (ref.max.x - ref.min.x)), std::max(0.0f, shown.y - (ref.max.y - ref.min.y))};
    Vec3 eye = Object().Position();
    // With 4 spare units and an anchor y of 0, the centre rises 2 above the eye.
    return {eye.x + (0.5f - _anchor.x) * extra.x, eye.y + (0.5f - _anchor.y) * extra.y};
}

Camera::Rect Camera::VisibleRect() const {
    Vec2 centre = ScreenCentre();
    Vec2 half = ScreenSize() / (2 * PixelsPerUnit());
    return {centre - half, centre + half};
}

// Orthographic: depth only shifts z; x and y map linearly around the screen centre.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = ScreenSize();
    float ppu = PixelsPerUnit();
    Vec2 centre = ScreenCentre();
    return {centre.x + (screen.x - size.x / 2) / ppu, centre.y + (screen.y - size.y / 2) / ppu, Object().Position().z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return Project().ToScreen(world); }

Camera::Projection Camera::Project() const {
    return {ScreenSize(), ScreenCentre(), PixelsPerUnit(), Object().Position().z};
}

}  // namespace platform
