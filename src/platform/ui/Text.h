#pragma once
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

namespace platform {

class Painter;

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

// A UI text. Simple rich text: <b>..</b> and <color=#rrggbb>..</color>.
// Editor fields: text, fontSize (canvas pixels), alignment, bold, outline.
class Text : public Graphic {
public:
    void Fields(FieldVisitor& f) override;
    void Draw(DrawContext& ctx) override;
    const std::string& GetText() const { return _text; }
    void SetText(std::string t) { _text = std::move(t); }
    int FontSize() const { return _fontSize; }
    void SetFontSize(int s) { _fontSize = s; }
    TextAlign Alignment() const { return _alignment; }
    void SetAlignment(TextAlign a) { _alignment = a; }

private:
    std::string _text;
    int _fontSize = 28;
    TextAlign _alignment = TextAlign::Center;
    bool _bold = false;
    bool _outline = false;

    // The parsed lines and measured runs of the last draw, kept while the text, its pixel size,
    // weight and painter stay the same (and, for text with colour tags, the colour): a fading
    // popup measures its text once, not twice a run every frame.
    struct Layout {
        std::string text;
        float pixels = 0;
        bool bold = false;
        const void* painter = nullptr;
        Color base{};
        std::vector<RichText::Line> lines;
        std::vector<std::vector<float>> runWidths;
        std::vector<float> lineWidths;
    };
    Layout _layout;
    const Layout& LayoutFor(Painter& painter, float pixels, Color c);
};

}  // namespace platform
