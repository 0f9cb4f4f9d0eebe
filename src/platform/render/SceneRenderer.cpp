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
    // Thousands of renderers (a ball's label each) lie scattered on the heap with their objects
    // and the objects' parents, whose placements place them: asking for those a few renderers
    // ahead, each pointer read from memory asked for earlier, overlaps the waits.
    auto fetch = [](const void* p, size_t bytes) {
        for (size_t off = 0; p && off < bytes; off += 64) __builtin_prefetch(static_cast<const char*>(p) + off);
    };
    const std::vector<Renderer*>& order = Renderer::InDrawOrder();
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) fetch(order[i + 8], 192);
        if (i + 4 < n) fetch(order[i + 4]->ObjectPtr(), sizeof(SceneObject));
        if (i + 2 < n) fetch(order[i + 2]->Object().Parent(), sizeof(SceneObject));
        Renderer* r = order[i];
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
