/*
 * Paints a frame in layers, each over the last: background, then the scene renderers that pass
 * Drawn(), then the UI.
 */
#include "platform/render/SceneRenderer.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/render/DrawContext.h"
#include "platform/ui/UiRenderer.h"

namespace platform {

namespace {
bool Drawn(const Renderer& r) {
    const Scene* s = r.Object().GetScene();
    Runtime& rt = Runtime::Current();
    return s && (s == &rt.MainScene() || s == &rt.PersistentScene()) && r.IsActiveAndEnabled();
}
}  // namespace

void SceneRenderer::DrawField(Painter& painter) {
    Camera* camera = Camera::Main();
    // Without a main camera the field is skipped, while Draw() still clears to black and draws the
    // UI.
    if (!camera) return;
    Renderer::DrawContext ctx{painter, *camera};
    for (Renderer* r : Renderer::InDrawOrder())
        if (Drawn(*r)) r->Draw(ctx);
}

void SceneRenderer::Draw(Painter& painter) {
    Color background = Camera::Main() ? Camera::Main()->Background() : Color::Black();
    painter.Clear(background);
    DrawField(painter);
    UiRenderer::Draw(painter);
}

}  // namespace platform
