#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/core/FieldVisitor.h"

namespace platform {

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
}  // namespace

// The materials are not plain fields: their colours are exposed as one list, so each declaration
// reads the current colours first and writes back whatever the visitor left.
void Renderer::Fields(FieldVisitor& f) {
    std::vector<Color> colors;
    for (auto& m : _materials) colors.push_back(m.MainColor());
    Color emission = GetMaterial().GetColor("_EmissionColor");
    f("colors", colors);
    f("emission", emission);
    f("order", _order);
    if (colors.size() > _materials.size()) _materials.resize(colors.size());
    for (size_t i = 0; i < colors.size(); ++i) _materials[i].SetMainColor(colors[i]);
    if (emission != GetMaterial().GetColor("_EmissionColor")) GetMaterial().SetColor("_EmissionColor", emission);
}

void Renderer::OnEnable() { Registry().push_back(this); }

void Renderer::OnDisable() { std::erase(Registry(), this); }

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

Material& Renderer::GetMaterial() {
    if (_materials.empty()) _materials.emplace_back();
    return _materials.front();
}

Color Renderer::DrawColor() {
    Material& m = GetMaterial();
    Color c = m.MainColor(), e = m.GetColor("_EmissionColor");
    auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {clamp(c.r + e.r), clamp(c.g + e.g), clamp(c.b + e.b), clamp(c.a)};
}

}  // namespace platform
