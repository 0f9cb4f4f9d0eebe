#include "platform/render/SceneRenderer.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/render/DrawContext.h"
#include "platform/ui/UiRenderer.h"

namespace platform {

// The field of the main and persistent scenes; other scenes (a preview's) are not drawn.
void SceneRenderer::DrawField(Painter& painter) {
    Camera* camera = Camera::Main();
    if (!camera) return;
    Renderer::DrawContext ctx{painter, *camera};
    Runtime& rt = Runtime::Current();
    const Scene* main = &rt.MainScene();
    const Scene* persistent = &rt.PersistentScene();
    for (Renderer* r : Renderer::InDrawOrder()) {
        const Scene* s = r->Object().GetScene();
        if ((s == main || s == persistent) && r->IsActiveAndEnabled()) r->Draw(ctx);
    }
}

void SceneRenderer::Draw(Painter& painter) {
    Color background = Camera::Main() ? Camera::Main()->Background() : Color::Black();
    painter.Clear(background);
    DrawField(painter);
    UiRenderer::Draw(painter);
}

}  // namespace platform
