/*
 * Changes the opacity of an image while leaving its colour alone.
 */
#include "touch_cursor/ImageExt.h"

#include "platform/ui/Image.h"

namespace Cinema {

void ImageExt::SetAlpha(platform::Image& image, float alpha) {
    platform::Color c = image.GetColor();
    c.a = alpha;
    image.SetColor(c);
}

}  // namespace Cinema
