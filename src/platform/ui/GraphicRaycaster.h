#pragma once
#include "platform/ui/BaseRaycaster.h"

namespace platform {

class Canvas;

// Finds the graphics of the canvas on its object under the pointer: enabled, raycast targets,
// with a rectangle that contains the point. A canvas without one takes no pointer events.
class GraphicRaycaster : public BaseRaycaster {
public:
    Camera* EventCamera() const override;
    void Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) override;
    // Overlay canvases above camera canvases, each by sorting order.
    int SortOrderPriority() const override;

private:
    Canvas* OwnCanvas() const;
};

}  // namespace platform
