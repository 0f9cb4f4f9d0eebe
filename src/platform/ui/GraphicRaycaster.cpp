/*
 * Tests the shared list of raycast targets against the pointer and reports those in its own
 * canvas's tree, ranked by draw order. Each graphic is matched to its root canvas, so a raycaster
 * on a nested canvas reports nothing and the root's raycaster covers the whole tree. The canvas
 * mode and sorting order give the priority by which the event system compares canvases.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <algorithm>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<GraphicRaycaster>("GraphicRaycaster");
// Lifts overlay canvases over the rest: sorting order 5 becomes 1048581 on an overlay canvas and
// stays 5 on a camera canvas. This holds while sorting orders differ by less than this band.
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

namespace {
// Where an object sits in draw order below `root`: the sibling index at each level, top down.
std::vector<size_t> OrderPath(const SceneObject* o, const SceneObject* root) {
    // Gathered from the object upwards, then reversed. The second child of the root's first child
    // pushes 1, then 0, and returns {0, 1}; the root itself gives an empty path.
    std::vector<size_t> path;
    for (; o && o != root; o = o->Parent()) {
        const SceneObject* parent = o->Parent();
        if (!parent) break;
        const auto& kids = parent->Children();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == o) {
                path.push_back(i);
                break;
            }
    }
    return {path.rbegin(), path.rend()};
}

// The root canvas whose tree holds the object.
Canvas* RootCanvasOf(const SceneObject& o) {
    // A nested canvas is passed over by searching on from its parent object, which exists because
    // a canvas that is not a root sits below another.
    Canvas* c = o.GetBehaviourInParent<Canvas>();
    while (c && !c->IsRoot()) c = c->Object().Parent()->GetBehaviourInParent<Canvas>();
    return c;
}
}  // namespace

void GraphicRaycaster::Raycast(const PointerEventData& e, std::vector<RaycastResult>& results) {
    Canvas* canvas = OwnCanvas();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    struct Hit {
        Graphic* graphic;
        std::vector<size_t> order;
    };
    std::vector<Hit> hits;
    for (Graphic* g : Graphic::RaycastTargets()) {
        if (!g->IsActiveAndEnabled()) continue;
        RectTransform* rect = g->Rect();
        if (!rect || !rect->ScreenRectangle().Contains(e.position)) continue;
        // Comes after the rectangle test, so the walk up the tree is made only for graphics under
        // the pointer.
        if (RootCanvasOf(g->Object()) != canvas) continue;
        hits.push_back({g, OrderPath(g->ObjectPtr(), canvas->ObjectPtr())});
    }
    // Draw order: parents before children, siblings in order, behaviours of one object in order.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        // Paths compare element by element and a prefix sorts first: parent {0}, its child {0, 1},
        // then the parent's sibling {1}.
        if (a.order != b.order) return a.order < b.order;
        const auto& bs = a.graphic->Object().Behaviours();
        for (auto& x : bs) {
            if (x.get() == a.graphic) return true;
            if (x.get() == b.graphic) return false;
        }
        return false;
    });
    // The index in draw order is the depth: of three overlapping hits the last drawn gets 2 and
    // wins within this canvas.
    for (size_t i = 0; i < hits.size(); ++i)
        results.push_back({hits[i].graphic->ObjectPtr(), canvas->SortingOrder(), static_cast<int>(i), 0});
}

}  // namespace platform
