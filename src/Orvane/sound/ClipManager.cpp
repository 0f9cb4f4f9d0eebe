#include "Orvane/sound/ClipManager.h"

namespace Orvane {

SoundManager::ClipManager::ClipManager(const std::string& root, std::int32_t size)
    : cacheSize(size), rootPath(root.empty() ? root : root + "/") {}

std::shared_ptr<SoundManager::Clip> SoundManager::ClipManager::Load(const std::string& name, bool useNativeAudio) {
    if (auto it = clips.find(name); it != clips.end()) {
        // Moving the node to the head reuses it: a repeated request allocates nothing.
        rankedClips.splice(rankedClips.begin(), rankedClips, it->second->ListNode);
        return it->second;
    }
    auto clip = std::make_shared<Clip>(platform::Resources::LoadAsync(rootPath + name), name, useNativeAudio);
    clips.emplace(name, clip);
    rankedClips.push_front(clip);
    clip->ListNode = rankedClips.begin();
    return clip;
}

void SoundManager::ClipManager::ManualUpdate(float deltaTime) {
    for (auto& clip : rankedClips) clip->ManualUpdate(deltaTime);
    // Loaded sounds go to the output ahead of their first play, one an update: handing one over
    // copies all its samples, and a first play that did it would hold up its frame.
    for (auto& clip : rankedClips)
        if (clip->PrepareOutput()) break;
    if (rankedClips.empty()) return;
    // From the tail toward the head, only while over size.
    auto node = std::prev(rankedClips.end());
    bool more = true;
    while (more && static_cast<std::int32_t>(clips.size()) > cacheSize) {
        more = node != rankedClips.begin();
        auto before = more ? std::prev(node) : node;
        const std::shared_ptr<Clip>& clip = *node;
        if (!clip->Referenced() && !clip->Loading()) Unload(clip);
        node = before;
    }
}

void SoundManager::ClipManager::UnloadUnused() {
    for (auto node = rankedClips.begin(); node != rankedClips.end();) {
        auto next = std::next(node);
        if (!(*node)->Referenced() && !(*node)->Loading()) Unload(*node);
        node = next;
    }
}

void SoundManager::ClipManager::TryUnload(const std::string& name) {
    auto it = clips.find(name);
    if (it == clips.end()) return;
    std::shared_ptr<Clip> clip = it->second;
    // The reference is dropped even while the clip is loading; a later ManualUpdate or
    // UnloadUnused can then remove it.
    clip->Release();
    if (!clip->Referenced() && !clip->Loading()) Unload(clip);
}

bool SoundManager::ClipManager::IsLoading(const std::string& name) const {
    auto it = clips.find(name);
    return it != clips.end() && it->second->Loading();
}

float SoundManager::ClipManager::GetClipLength(const std::string& name) const {
    auto it = clips.find(name);
    // An uncached name gives 0, just like a clip that is loading or has failed.
    return it != clips.end() ? it->second->Length() : 0.0f;
}

void SoundManager::ClipManager::Dispose() {
    // Calls Dispose directly, since Unload would erase nodes under this loop; held and loading
    // clips are included.
    for (auto& clip : rankedClips) clip->Dispose();
    clips.clear();
    rankedClips.clear();
}

// Takes its own hold on the clip: the containers it is removed from may hold the last other one.
void SoundManager::ClipManager::Unload(std::shared_ptr<Clip> clip) {
    clips.erase(clip->Name());
    rankedClips.erase(clip->ListNode);
    clip->Dispose();
}

}  // namespace Orvane
