#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "Orvane/sound/Clip.h"
#include "Orvane/sound/SoundManager.h"

namespace Orvane {

// The clips by name, ranked by how recently each was requested. Clips that no channel holds
// and that have finished loading are unloaded, least recently requested first, while the cache
// holds more than cacheSize of them.
class SoundManager::ClipManager {
public:
    // A non-empty rootPath gets a "/" appended; resource paths are rootPath + name.
    ClipManager(const std::string& rootPath, std::int32_t cacheSize);

    // The cached clip moved to the head of the ranking, or a new load at the head. Never
    // changes a reference count; a clip that failed is returned as it is.
    std::shared_ptr<Clip> Load(const std::string& name, bool useNativeAudio);
    // Polls every clip's load, hands one loaded clip's samples to the output, then evicts while
    // over size.
    void ManualUpdate(float deltaTime);
    // Unloads every unreferenced clip that is not loading, whatever the size.
    void UnloadUnused();
    // Drops one reference on the named clip and unloads it when none is left and it has loaded.
    void TryUnload(const std::string& name);
    bool IsLoading(const std::string& name) const;
    float GetClipLength(const std::string& name) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(clips.size()); }
    // Disposes every clip, most recently requested first; the cache is not used afterwards.
    void Dispose();

private:
    void Unload(std::shared_ptr<Clip> clip);

    std::unordered_map<std::string, std::shared_ptr<Clip>> clips;
    Clip::RankedList rankedClips;
    std::int32_t cacheSize;
    std::string rootPath;
};

}  // namespace Orvane
