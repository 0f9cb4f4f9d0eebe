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
    if (!camera) return;
    struct Item {
        float z;
        int order;
        size_t index;
        Renderer* renderer;
    };
    std::vector<Item> items;
    const auto& all = Renderer::All();
    items.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        if (Drawn(*all[i])) items.push_back({all[i]->Object().Position().z, all[i]->Order(), i, all[i]});
    // Larger z is farther from the camera and goes first; equal depths go by order, then by age.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.z != b.z) return a.z > b.z;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    Renderer::DrawContext ctx{painter, *camera};
    for (const Item& item : items) item.renderer->Draw(ctx);
}

void SceneRenderer::Draw(Painter& painter) {
    Color background = Camera::Main() ? Camera::Main()->Background() : Color::Black();
    painter.Clear(background);
    DrawField(painter);
    UiRenderer::Draw(painter);
}

}  // namespace platform
