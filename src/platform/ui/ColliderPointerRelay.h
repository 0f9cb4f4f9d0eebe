#pragma once
#include <functional>

#include "platform/math/Vec2.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

// Pointer events on colliders: the front collider under a press (the physics ray of the main
// camera) gets OnColliderPress on its object's behaviours, OnColliderDrag on every later frame
// while the pointer is held, and OnColliderRelease when it is let go, wherever the pointer is.
class Collider;

class ColliderPointerRelay {
public:
    // The front collider under a screen point: the physics ray of the main camera unless a test
    // installs another; an empty picker restores the physics ray.
    using Picker = std::function<Collider*(Vec2 screen)>;
    static void SetPicker(Picker picker);

    void Press(const PointerEventData& e);
    // Once per frame, after the frame's pointer events.
    void Frame(const PointerEventData& e, bool held);
    void Release(const PointerEventData& e);
    SceneObject* Pressed() const { return _pressed.Get(); }

private:
    Ref<SceneObject> _pressed;
    bool _pressFrame = false;
};

}  // namespace platform
