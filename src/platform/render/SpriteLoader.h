#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vec2.h"

namespace platform {

// Decoded RGBA pixels of a sprite, top row first.
struct SpritePixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// Sprites are PNG files under the assets folder, named by resource path ("ui/Hand"). Decoded once
// and kept; a sprite that is missing or unreadable logs one error and reads as null.
class SpriteLoader {
public:
    static std::shared_ptr<const SpritePixels> Load(const std::string& path);
    // Pixel size; (0, 0) when it cannot be loaded.
    static Vec2 Size(const std::string& path);
    static void Clear();
    // Decodes any PNG file, uncached (screenshots in tests); null when it cannot be read.
    static std::shared_ptr<SpritePixels> Decode(const std::filesystem::path& file);
};

}  // namespace platform
