#include "platform/ui/Text.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/ui/GraphicDrawContext.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<Text>("Text");
constexpr float kLineSpacing = 1.2f;
}  // namespace

void Text::Fields(FieldVisitor& f) {
    Graphic::Fields(f);
    f("text", _text);
    f("fontSize", _fontSize);
    f("alignment", _alignment);
    f("bold", _bold);
    f("outline", _outline);
}

// Lines are centred vertically in the rectangle; each line is aligned on its own.
void Text::Draw(DrawContext& ctx) {
    RectTransform* rect = Rect();
    Color c = DrawColor();
    if (!rect || _text.empty() || c.a <= 0) return;
    auto r = rect->ScreenRectangle();
    float pixels = static_cast<float>(static_cast<int>(static_cast<float>(_fontSize) * ctx.scale + 0.5f));
    if (pixels < 1) return;
    auto lines = RichText::Parse(_text, c, _bold);
    float step = pixels * kLineSpacing;
    float y = r.y + r.h / 2 + step * (static_cast<float>(lines.size()) - 1) / 2;
    for (const auto& line : lines) {
        float width = 0;
        for (const auto& run : line) width += ctx.painter.MeasureText(run.text, pixels, run.bold).x;
        float x = r.x;
        if (_alignment == TextAlign::Center) x = r.x + (r.w - width) / 2;
        else if (_alignment == TextAlign::Right) x = r.x + r.w - width;
        for (const auto& run : line) {
            ctx.painter.Text(run.text, {x, y}, pixels, run.color, Painter::Align::Left, run.bold, _outline);
            x += ctx.painter.MeasureText(run.text, pixels, run.bold).x;
        }
        y -= step;
    }
}

}  // namespace platform
