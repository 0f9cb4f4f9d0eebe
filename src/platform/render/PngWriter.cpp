/*
 * Copies the image into a tightly packed buffer with opaque alpha and has stb_image_write save it,
 * leaving the caller's pixels untouched. Failure returns false, with a message if `error` is
 * given.
 */
#include "platform/render/PngWriter.h"

#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace platform {

bool PngWriter::Write(const std::filesystem::path& file, int width, int height, const unsigned char* rgba, int stride,
                      std::string* error) {
    if (width <= 0 || height <= 0 || !rgba) {
        if (error) *error = "empty image";
        return false;
    }
    // Widened before multiplying, so a large image does not overflow int.
    std::vector<unsigned char> opaque(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Source rows may carry padding: with width 3 and stride 16, row 1 starts at byte 16 here
        // but at byte 12 in the copy.
        const unsigned char* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(stride);
        unsigned char* dst = opaque.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            dst[4 * x] = src[4 * x];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x + 2];
            dst[4 * x + 3] = 255;
        }
    }
    if (!stbi_write_png(file.string().c_str(), width, height, 4, opaque.data(), width * 4)) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace platform
