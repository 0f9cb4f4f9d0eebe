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
    // The two properties every draw reads, held apart so that reading them looks nothing up.
    Color MainColor() const { return _main; }
    void SetMainColor(Color c) { _main = c; }
    Color EmissionColor() const { return _emission; }
    bool operator==(const Material&) const = default;

private:
    Color _main = Color::White(), _emission = Color::Black();
    std::vector<std::pair<std::string, Color>> _colors;  // every other property
};

}  // namespace platform
