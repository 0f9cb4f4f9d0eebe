#pragma once
#include <string>

#include "platform/render/Renderer.h"

namespace platform {

// World-space text (the number labels of balls, bumpers and nails), centred on the object.
// Rendered text is cached, so labels that change now and then cost little per frame.
// A prefix ("$" before an amount) is laid out with the text as one centred line in a colour of
// its own, so the two never overlap however wide the text grows.
// Editor fields: text, fontSize (world units of line height), outline, prefix, prefixColor;
// the text's colour is "_Color".
class TextLabel : public Renderer {
public:
    void Fields(FieldVisitor& f) override;
    void Draw(DrawContext& ctx) override;

    const std::string& Text() const { return _text; }
    void SetText(std::string t) { _text = std::move(t); }
    Color GetColor() { return GetMaterial().MainColor(); }
    void SetColor(Color c) { GetMaterial().SetMainColor(c); }

private:
    std::string _text;
    float _fontSize = 0.5f;
    bool _outline = true;
    std::string _prefix;
    Color _prefixColor = Color::White();
};

}  // namespace platform
