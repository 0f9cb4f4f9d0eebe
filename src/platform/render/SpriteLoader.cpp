/*
 * Loads PNG sprites as RGBA bytes and keeps the results by path in one map shared by the whole
 * process. Load() goes to Decode() only for a path not yet in the map; a mutex guards lookup,
 * decoding and clearing.
 */
#include "platform/render/SpriteLoader.h"

#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace platform {

namespace {
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<const SpritePixels>>& Cache() {
    static std::map<std::string, std::shared_ptr<const SpritePixels>> cache;
    return cache;
}
}  // namespace

std::shared_ptr<const SpritePixels> SpriteLoader::Load(const std::string& path) {
    std::lock_guard lock(g_mutex);
    auto it = Cache().find(path);
    if (it != Cache().end()) return it->second;
    std::shared_ptr<SpritePixels> result;
    if (auto file = Resources::Find(path, {".png"})) {
        result = Decode(*file);
        if (!result) Log::Error("Sprite " + file->string() + " cannot be read: " + stbi_failure_reason());
    } else {
        Log::Error("Sprite not found: " + path);
    }
    // Failures are stored as null too, so a missing or broken file is tried and logged once until
    // Clear().
    Cache()[path] = result;
    return result;
}

std::shared_ptr<SpritePixels> SpriteLoader::Decode(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes the result w * h * 4 bytes, whatever the file holds.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) return nullptr;
    auto result = std::make_shared<SpritePixels>();
    result->width = w;
    result->height = h;
    result->rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return result;
}

Vec2 SpriteLoader::Size(const std::string& path) {
    // Load() takes g_mutex, which is not recursive, so the lock must not be held here.
    auto p = Load(path);
    return p ? Vec2{static_cast<float>(p->width), static_cast<float>(p->height)} : Vec2{};
}

void SpriteLoader::Clear() {
    std::lock_guard lock(g_mutex);
    // Pixels still held through a shared_ptr outlive this.
    Cache().clear();
}

}  // namespace platform
