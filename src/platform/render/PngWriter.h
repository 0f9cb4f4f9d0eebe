#pragma once
#include <filesystem>
#include <string>

namespace platform {

// Writes RGBA pixels (top row first, `stride` bytes per row) as an opaque PNG: alpha is forced
// to 255, so blended edges do not come out see-through.
class PngWriter {
public:
    static bool Write(const std::filesystem::path& file, int width, int height, const unsigned char* rgba, int stride,
                      std::string* error = nullptr);
};

}  // namespace platform
