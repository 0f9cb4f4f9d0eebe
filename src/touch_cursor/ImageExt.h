#pragma once

namespace platform {
class Image;
}

namespace Cinema {

class ImageExt {
public:
    // Keeps the image's red, green and blue and sets its alpha; the alpha is not clamped.
    static void SetAlpha(platform::Image& image, float alpha);
};

}  // namespace Cinema
