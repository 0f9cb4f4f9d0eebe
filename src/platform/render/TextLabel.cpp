#include "platform/render/TextLabel.h"

#include <cmath>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/render/DrawContext.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<TextLabel>("TextLabel");
}

void TextLabel::Fields(FieldVisitor& f) {
    Renderer::Fields(f);
    f("text", _text);
    f("fontSize", _fontSize);
    f("outline", _outline);
}

void TextLabel::Draw(DrawContext& ctx) {
    if (_text.empty()) return;
    Color c = DrawColor();
    if (c.a <= 0) return;
    float scale = std::fabs(Object().WorldScale().y);
    // Whole pixel heights keep the painter's line cache from splitting on tiny differences.
    float pixels = std::round(_fontSize * scale * ctx.PixelsPerUnit());
    if (pixels < 1) return;
    ctx.painter.Text(_text, ctx.ToScreen(Object().Position()), pixels, c, Painter::Align::Center, true, _outline);
}

}  // namespace platform
