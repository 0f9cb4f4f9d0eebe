#pragma once
#include <memory>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/ui/BaseRaycaster.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

class ColliderPointerRelay;

// Delivers the primary pointer to the UI, then to colliders. Add one to the runtime
// (Runtime::AddSystem); it runs on the runtime's input step, before the physics steps.
//
// For each pointer event of the frame, and once more on a frame without any, every enabled
// raycaster is asked what lies under the pointer; the topmost hit (raycaster priority, then
// canvas sorting order, then draw order) is the target. Events go to the nearest object, from the
// hit upwards, with an enabled PointerHandler behaviour: enter and exit as the target changes;
// down on press; begin drag once the pointer has moved kDragThreshold pixels from the press
// (the press is then no longer eligible for a click), drag on every move after that; on release,
// up to the pressed object, click when still eligible and released over the same object, and
// end drag when dragging.
//
// Colliders get their own press, per-frame drag and release events through the physics ray, in
// addition to the UI's, except for presses that land on a UI Button.
class EventSystem : public RuntimeSystem {
public:
    EventSystem();
    ~EventSystem() override;
    void OnInput() override;

    // The runtime's event system, or null when none was added.
    static EventSystem* Current();
    // The topmost UI hit under a screen point, querying raycasters as a pointer query does.
    SceneObject* RaycastTop(Vec2 position);
    const PointerEventData& Pointer() const { return _pointer; }
    // Pixels the pointer must travel from the press before a drag begins (at 960 pixels high;
    // scaled with the screen height).
    static constexpr float kDragThreshold = 10;

private:
    void PointerEvent(int type, Vec2 position);
    std::vector<RaycastResult> Query();
    SceneObject* Top();
    void SetHover(SceneObject* hit);

    PointerEventData _pointer;
    bool _pressed = false;
    Ref<SceneObject> _hover;     // handler object the pointer is over
    Ref<SceneObject> _dragging;  // handler object of the drag in progress
    std::unique_ptr<ColliderPointerRelay> _colliders;
};

}  // namespace platform
