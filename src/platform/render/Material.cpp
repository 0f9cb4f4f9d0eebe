#include "platform/render/Material.h"

namespace platform {

Color Material::GetColor(const std::string& name) const {
    for (auto& [key, value] : _colors)
        if (key == name) return value;
    return name == "_Color" ? Color::White() : Color::Black();
}

void Material::SetColor(const std::string& name, Color c) {
    for (auto& [key, value] : _colors)
        if (key == name) {
            value = c;
            return;
        }
    _colors.emplace_back(name, c);
}

}  // namespace platform
