#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Color.h"

namespace platform {

// Named colour properties of a renderer's material; "_Color" is the main colour, and
// "_EmissionColor" adds light on top. Reading a property never set gives white for "_Color"
// and black otherwise.
class Material {
public:
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, Color c);
    Color MainColor() const { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    bool operator==(const Material&) const = default;

private:
    std::vector<std::pair<std::string, Color>> _colors;
};

}  // namespace platform
