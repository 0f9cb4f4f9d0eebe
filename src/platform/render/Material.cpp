/*
 * Stores colours by name, with the two common ones in members of their own and the others in a
 * list searched from the front.
 */
#include "platform/render/Material.h"

namespace platform {

Color Material::GetColor(const std::string& name) const {
    if (name == "_Color") return _main;
    if (name == "_EmissionColor") return _emission;
    for (auto& [key, value] : _colors)
        if (key == name) return value;
    return Color::Black();
}

void Material::SetColor(const std::string& name, Color c) {
    if (name == "_Color") {
        _main = c;
        return;
    }
    if (name == "_EmissionColor") {
        _emission = c;
        return;
    }
    for (auto& [key, value] : _colors)
        if (key == name) {
            value = c;
            return;
        }
    // Reached only when the name is not listed yet, so each name has one entry.
    _colors.emplace_back(name, c);
}

}  // namespace platform
