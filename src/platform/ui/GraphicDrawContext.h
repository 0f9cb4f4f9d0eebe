#pragma once
#include "platform/render/Painter.h"
#include "platform/ui/Graphic.h"

namespace platform {

// What a UI graphic draws with: the painter and the screen pixels per canvas pixel.
struct Graphic::DrawContext {
    Painter& painter;
    float scale = 1;
};

}  // namespace platform
