#pragma once
#include <string>

#include "platform/ui/Graphic.h"

namespace platform {

// A UI image: a sprite (resource path of a PNG) or, without one, a filled rectangle; `rounded`
// gives round corners of that radius in canvas pixels. Editor fields: sprite, rounded.
class Image : public Graphic {
public:
    void Fields(FieldVisitor& f) override;
    void Draw(DrawContext& ctx) override;
    const std::string& Sprite() const { return _sprite; }
    void SetSprite(std::string s) { _sprite = std::move(s); }
    // Sizes the rectangle to the sprite's pixel size.
    void SetNativeSize();

private:
    std::string _sprite;
    float _rounded = 0;
};

}  // namespace platform
