#include "platform/ui/Text.h"

#include <cmath>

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

const Text::Layout& Text::LayoutFor(Painter& painter, float pixels, Color c) {
    const bool tagged = _text.find('<') != std::string::npos;
    Layout& l = _layout;
    if (l.text == _text && l.pixels == pixels && l.bold == _bold && l.painter == &painter && (!tagged || l.base == c))
        return l;
    l.text = _text;
    l.pixels = pixels;
    l.bold = _bold;
    l.painter = &painter;
    l.base = c;
    l.lines = RichText::Parse(_text, c, _bold);
    l.runWidths.assign(l.lines.size(), {});
    l.lineWidths.assign(l.lines.size(), 0);
    for (size_t i = 0; i < l.lines.size(); ++i)
        for (const auto& run : l.lines[i]) {
            float w = painter.MeasureText(run.text, pixels, run.bold).x;
            l.runWidths[i].push_back(w);
            l.lineWidths[i] += w;
        }
    return l;
}

// Lines are centred vertically in the rectangle; each line is aligned on its own.
void Text::Draw(DrawContext& ctx) {
    RectTransform* rect = Rect();
    Color c = DrawColor();
    if (!rect || _text.empty() || c.a <= 0) return;
    auto r = rect->ScreenRectangle();
    // The object's world scale is the canvas factor times every scale below it: a banner that
    // grows or a button that punches takes its text along.
    float pixels = static_cast<float>(static_cast<int>(static_cast<float>(_fontSize) * ScreenScale() + 0.5f));
    if (pixels < 1) return;
    const bool tagged = _text.find('<') != std::string::npos;
    const Layout& layout = LayoutFor(ctx.painter, pixels, c);
    float step = pixels * kLineSpacing;
    float y = r.y + r.h / 2 + step * (static_cast<float>(layout.lines.size()) - 1) / 2;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        float width = layout.lineWidths[i];
        float x = r.x;
        if (_alignment == TextAlign::Center) x = r.x + (r.w - width) / 2;
        else if (_alignment == TextAlign::Right) x = r.x + r.w - width;
        const auto& line = layout.lines[i];
        for (size_t j = 0; j < line.size(); ++j) {
            // Untagged text takes this frame's colour (a fade changes it every frame).
            Color colour = tagged ? line[j].color : c;
            ctx.painter.Text(line[j].text, {x, y}, pixels, colour, Painter::Align::Left, line[j].bold, _outline);
            x += layout.runWidths[i][j];
        }
        y -= step;
    }
}

}  // namespace platform
