/*
 * Lays out the canvases, picks and sorts the active root ones, then collects and draws the
 * graphics of one canvas at a time, so later canvases cover earlier ones.
 */
#include "platform/ui/UiRenderer.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicDrawContext.h"

namespace platform {

void UiRenderer::Draw(Painter& painter) {
    Canvas::LayoutBeforeDrawing();
    Runtime& rt = Runtime::Current();
    std::vector<Canvas*> canvases;
    for (Canvas* c : Canvas::All()) {
        const Scene* s = c->Object().GetScene();
        if (c->IsRoot() && c->IsActiveAndEnabled() && (s == &rt.MainScene() || s == &rt.PersistentScene()))
            canvases.push_back(c);
    }
    // A stable sort keeps the order of Canvas::All() between equal canvases.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
        bool ao = a->Mode() == CanvasMode::ScreenSpaceOverlay, bo = b->Mode() == CanvasMode::ScreenSpaceOverlay;
        // When just one is an overlay, a goes first exactly if b is that overlay.
        if (ao != bo) return bo;
        return a->SortingOrder() < b->SortingOrder();
    });
    std::vector<Graphic*> graphics;
    for (Canvas* c : canvases) {
        graphics.clear();
        c->CollectGraphics(graphics);
        Graphic::DrawContext ctx{painter, c->ScaleFactor()};
        for (Graphic* g : graphics) g->Draw(ctx);
    }
}

}  // namespace platform
