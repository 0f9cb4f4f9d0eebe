#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

class Camera;

// One hit of a UI raycast.
struct RaycastResult {
    SceneObject* object = nullptr;
    int sortingOrder = 0;
    int depth = 0;  // draw order within its canvas; higher is on top
    int priority = 0;  // the raycaster's SortOrderPriority, filled in by the event system
};

// The UI event system asks every enabled raycaster what lies under each pointer, every frame
// and for every pointer event. Subclass it to watch pointers or provide hits of your own.
class BaseRaycaster : public Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    virtual Camera* EventCamera() const;
    // Adds hits under the pointer to `results`.
    virtual void Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) = 0;
    // Raycasters of higher priority are asked first (canvases use their sorting order).
    virtual int SortOrderPriority() const { return 0; }

    // Enabled raycasters in the order they were enabled.
    static const std::vector<BaseRaycaster*>& All();
};

}  // namespace platform
