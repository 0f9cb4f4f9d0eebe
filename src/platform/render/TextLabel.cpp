#include "platform/render/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawContext.h"

namespace platform {

namespace {
// Runs during static initialisation, so a template can name "TextLabel" as a behaviour type.
const bool kRegistered = BehaviourRegistry::Add<TextLabel>("TextLabel");
}

void TextLabel::Fields(FieldVisitor& f) {
    Renderer::Fields(f);
    f("text", _text);
    f("fontSize", _fontSize);
    f("outline", _outline);
    f("prefix", _prefix);
    f("prefixColor", _prefixColor);
    f("maxWidth", _maxWidth);
    f("backing", _backing);
    f("backingRadius", _backingRadius);
}

namespace {
// Room left and right of the line inside its backing, as a share of the line's height.
constexpr float kBackingPad = 0.22f;
}  // namespace

bool TextLabel::IsLine(const std::string& line) const {
    return line.size() == _prefix.size() + _text.size() && line.compare(0, _prefix.size(), _prefix) == 0 &&
           line.compare(_prefix.size(), _text.size(), _text) == 0;
}

float TextLabel::BackingPixelWidth(Painter& painter, const Camera& camera, float pixelHeight) const {
    return BackingWidthAt(painter, camera.PixelsPerUnit(), pixelHeight);
}

float TextLabel::BackingWidthAt(Painter& painter, float pixelsPerUnit, float pixelHeight) const {
    if (_backing.a <= 0 || pixelHeight < 1) return 0;
    float radius = _backingRadius * std::fabs(Object().WorldScale().y) * pixelsPerUnit;
    // Labels keep their text for many frames: the line is measured again only when it changes.
    if (_backFrom != pixelHeight || !IsLine(_backText)) {
        _backText.assign(_prefix).append(_text);
        _backFrom = pixelHeight;
        _backLine = painter.MeasureText(_backText, pixelHeight, true).x;
    }
    return std::max(2 * radius, _backLine + 2 * kBackingPad * pixelHeight);
}

float TextLabel::DrawnPixelHeight(Painter& painter, const Camera& camera) const {
    return PixelHeightAt(painter, camera.PixelsPerUnit());
}

float TextLabel::PixelHeightAt(Painter& painter, float pixelsPerUnit) const {
    if (_text.empty()) return 0;
    float scale = std::fabs(Object().WorldScale().y);
    // Whole pixel heights keep the painter's line cache from splitting on tiny differences.
    float pixels = std::round(_fontSize * scale * pixelsPerUnit);
    if (pixels < 1) return 0;
    if (_maxWidth <= 0) return pixels;
    if (_fitFrom == pixels && IsLine(_fitText)) return _fitTo;
    // The prefix shares the line, so it counts towards the width.
    const std::string line = _prefix + _text;
    float limit = _maxWidth * std::fabs(Object().WorldScale().x) * pixelsPerUnit;
    float fit = pixels;
    // Glyph widths do not scale exactly with the size: step down until the measure fits.
    for (int i = 0; i < 8 && fit >= 1; ++i) {
        float width = painter.MeasureText(line, fit, true).x;
        if (width <= limit) break;
        fit = std::floor(std::min(fit - 1, fit * limit / width));
    }
    _fitText = line;
    _fitFrom = pixels;
    _fitTo = fit >= 1 ? fit : 0;
    return _fitTo;
}

void TextLabel::Draw(DrawContext& ctx) {
    if (_text.empty()) return;
    Color c = DrawColor();
    if (c.a <= 0) return;
    const float ppu = ctx.PixelsPerUnit();
    float pixels = PixelHeightAt(ctx.painter, ppu);
    if (pixels < 1) return;
    Vec2 at = ctx.ToScreen(Object().Position());
    if (float width = BackingWidthAt(ctx.painter, ppu, pixels); width > 0) {
        float radius = std::max(_backingRadius * std::fabs(Object().WorldScale().y) * ppu,
                                pixels * (0.5f + kBackingPad));
        float half = std::max(0.0f, width / 2 - radius);
        Color back = _backing;
        back.a *= c.a;
        // A line no wider than the disc leaves a capsule of no length: the painters' own disc,
        // a few pixels of soft edge instead of a polygon of many sides.
        if (half > 0) ctx.painter.FillCapsule({at.x - half, at.y}, {at.x + half, at.y}, radius, back);
        else if (_prefix.empty()) return ctx.painter.LabelledDisc(at, radius, back, _text, pixels, c, _outline);
        else ctx.painter.FillCircle(at, radius, back);
    }
    if (_prefix.empty()) {
        ctx.painter.Text(_text, at, pixels, c, Painter::Align::Center, true, _outline);
        return;
    }
    float prefixWidth = ctx.painter.MeasureText(_prefix, pixels, true).x;
    float gap = std::round(pixels * 0.08f);
    float left = std::round(at.x - (prefixWidth + gap + ctx.painter.MeasureText(_text, pixels, true).x) * 0.5f);
    Color prefixColor = _prefixColor;
    prefixColor.a *= c.a;
    ctx.painter.Text(_prefix, {left, at.y}, pixels, prefixColor, Painter::Align::Left, true, _outline);
    ctx.painter.Text(_text, {left + prefixWidth + gap, at.y}, pixels, c, Painter::Align::Left, true, _outline);
}

}  // namespace platform
