/*
 * Connects the ad sandbox to the UI system and keeps no sandbox state of its own. Create builds
 * the canvas and the graphic; the draw and press callbacks then look the sandbox up in the current
 * runtime each time and do nothing when there is none.
 */
#include "platform/ads/AdSandboxView.h"

#include "platform/ads/AdSandbox.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicDrawContext.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"

namespace platform {

AdSandboxView& AdSandboxView::Create() {
    Scene& scene = Runtime::Current().PersistentScene();
    SceneObject& root = scene.CreateObject("AdSandboxOverlay");
    Canvas& canvas = root.AddBehaviour<Canvas>();
    canvas.SetMode(CanvasMode::ScreenSpaceOverlay);
    canvas.SetSortingOrder(kSortingOrder);
    root.AddBehaviour<GraphicRaycaster>();
    SceneObject& viewObject = scene.CreateObject("AdSandboxView", &root);
    RectTransform& rect = RectTransform::Of(viewObject);
    // Anchors at opposite corners with no extra size stretch the view over the whole canvas.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
    AdSandboxView& view = viewObject.AddBehaviour<AdSandboxView>();
    // Starts out letting presses through, since no full-screen view is open yet.
    view.SetRaycastTarget(false);
    return view;
}

AdSandbox* AdSandboxView::Sandbox() const { return Runtime::Current().FindSystem<AdSandbox>(); }

void AdSandboxView::Draw(DrawContext& ctx) {
    if (AdSandbox* sandbox = Sandbox()) sandbox->Draw(ctx.painter);
}

void AdSandboxView::OnPointerDown(PointerEventData& e) {
    AdSandbox* sandbox = Sandbox();
    if (!sandbox) return;
    InputState& in = Runtime::Current().Inputs();
    sandbox->Tap(e.position, {static_cast<float>(in.ScreenWidth()), static_cast<float>(in.ScreenHeight())});
}

}  // namespace platform
