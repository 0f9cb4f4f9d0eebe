/*
 * Records an object's local position at creation, then each frame places it there plus the shift
 * of the screen's edges. Every pass starts from the recorded position, so shifts never pile up,
 * but a move made by other code is overwritten.
 */
#include "game/visuals/ScreenAnchor.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<ScreenAnchor>("ScreenAnchor");

// How far the screen's edges reach beyond the reference view's, mixed by `at` (0 the low edge).
float Shift(float lowExtra, float highExtra, float at) { return lowExtra + (highExtra - lowExtra) * at; }
}  // namespace

void ScreenAnchor::Fields(platform::FieldVisitor& f) {
    f("_vertical", _vertical);
    f("_horizontal", _horizontal);
}

void ScreenAnchor::OnCreate() {
    // Must be read before Follow, which writes the local position.
    _rest = Object().LocalPosition();
    Follow();
}

void ScreenAnchor::OnFrame() { Follow(); }

void ScreenAnchor::Follow() {
    const platform::Camera* camera = platform::Camera::Main();
    if (!camera) return;
    const platform::Camera::Rect ref = camera->ReferenceRect(), shown = camera->VisibleRect();
    platform::Vec3 p = _rest;
    // With a reference y of -8 to 8 and a visible y of -8 to 10, the extras are 0 and 2: _vertical
    // 1 adds 2, 0.5 adds 1 and 0 adds nothing.
    if (_vertical >= 0) p.y += Shift(shown.min.y - ref.min.y, shown.max.y - ref.max.y, _vertical);
    if (_horizontal >= 0) p.x += Shift(shown.min.x - ref.min.x, shown.max.x - ref.max.x, _horizontal);
    Object().SetLocalPosition(p);
}
