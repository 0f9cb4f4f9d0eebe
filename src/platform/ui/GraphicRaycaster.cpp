#include "platform/ui/GraphicRaycaster.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<GraphicRaycaster>("GraphicRaycaster");
constexpr int kOverlayBand = 1 << 20;
}  // namespace

Canvas* GraphicRaycaster::OwnCanvas() const { return Object().GetBehaviour<Canvas>(); }

Camera* GraphicRaycaster::EventCamera() const {
    Canvas* c = OwnCanvas();
    if (c && c->Mode() == CanvasMode::ScreenSpaceCamera && c->WorldCamera()) return c->WorldCamera();
    return BaseRaycaster::EventCamera();
}

int GraphicRaycaster::SortOrderPriority() const {
    Canvas* c = OwnCanvas();
    if (!c) return 0;
    return c->SortingOrder() + (c->Mode() == CanvasMode::ScreenSpaceOverlay ? kOverlayBand : 0);
}

void GraphicRaycaster::Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) {
    Canvas* canvas = OwnCanvas();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    std::vector<Graphic*> graphics;
    canvas->CollectGraphics(graphics);
    for (size_t i = 0; i < graphics.size(); ++i) {
        Graphic* g = graphics[i];
        if (!g->RaycastTarget() || !g->IsActiveAndEnabled()) continue;
        RectTransform* rect = g->Rect();
        if (!rect || !rect->ScreenRectangle().Contains(e.position)) continue;
        results.push_back({g->ObjectPtr(), canvas->SortingOrder(), static_cast<int>(i), 0});
    }
}

}  // namespace platform
