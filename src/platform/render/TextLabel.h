#pragma once
#include <string>

#include "platform/render/Renderer.h"

namespace platform {

class Camera;
class Painter;

// World-space text (the number labels of balls, bumpers and nails), centred on the object.
// Rendered text is cached, so labels that change now and then cost little per frame.
// A prefix ("$" before an amount) is laid out with the text as one centred line in a colour of
// its own, so the two never overlap however wide the text grows.
// Editor fields: text, fontSize (world units of line height), outline, prefix, prefixColor;
// the text's colour is "_Color".
// maxWidth is the world units the line (prefix included) may span before it is drawn smaller;
// 0 for no limit. A `backing` colour (alpha above 0) draws a capsule of that colour behind the
// line: a disc of `backingRadius` world units that stretches sideways when the line is wider than
// it, so a ball's number can stay large where the ball is small (a ball's backing is its body).
class TextLabel : public Renderer {
public:
    void Fields(FieldVisitor& f) override;
    void Draw(DrawContext& ctx) override;

    const std::string& Text() const { return _text; }
    void SetText(std::string t) { _text = std::move(t); }
    Color GetColor() { return GetMaterial().MainColor(); }
    void SetColor(Color c) { GetMaterial().SetMainColor(c); }
    // Line height in world units, before the object's scale.
    float FontSize() const { return _fontSize; }
    float MaxWidth() const { return _maxWidth; }
    // Drawn with a black rim around its letters.
    bool Outlined() const { return _outline; }
    void SetMaxWidth(float w) { _maxWidth = w; }

    // The pixel height the line is drawn at with this painter and camera (0: not drawn): the font
    // size at the object's scale, made smaller while the line would be wider than maxWidth.
    float DrawnPixelHeight(Painter& painter, const Camera& camera) const;
    // The pixel width of the backing capsule behind the line (0: none), for that pixel height.
    float BackingPixelWidth(Painter& painter, const Camera& camera, float pixelHeight) const;

private:
    // The two above at the camera's pixels per world unit.
    float PixelHeightAt(Painter& painter, float pixelsPerUnit) const;
    float BackingWidthAt(Painter& painter, float pixelsPerUnit, float pixelHeight) const;
    // Whether `line` is the prefix followed by the text: the caches below are checked every frame
    // without building the line anew.
    bool IsLine(const std::string& line) const;

    std::string _text;
    float _fontSize = 0.5f;
    bool _outline = true;
    std::string _prefix;
    Color _prefixColor = Color::White();
    float _maxWidth = 0;
    Color _backing{0, 0, 0, 0};
    float _backingRadius = 0;
    // The last fit, kept while text and size stay the same.
    mutable std::string _fitText;
    mutable float _fitFrom = 0, _fitTo = 0;
    // The backing's last measured line (prefix and text) and its width at that pixel height.
    mutable std::string _backText;
    mutable float _backFrom = 0, _backLine = 0;
};

}  // namespace platform
