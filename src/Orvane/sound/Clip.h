#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>

#include "Orvane/sound/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/resources/Resources.h"

namespace Orvane {

// One cached sound: its load, its name, the error if the load failed, and how many channels
// hold it. A loaded or failed clip stays so; a new load needs a new clip.
class SoundManager::Clip {
public:
    using RankedList = std::list<std::shared_ptr<Clip>>;

    Clip(std::shared_ptr<platform::AssetRequest> loadRequest, std::string name, bool useNativeAudio);

    void Refer() { ++referenceCount; }
    void Release() { --referenceCount; }
    // Notices a finished load: keeps the sound, or stores and logs the error.
    void ManualUpdate(float deltaTime);
    // Hands the loaded sound's samples to the current output, once: true when it did so now.
    // False while loading, after a failure, once done, and while the output cannot take them yet.
    bool PrepareOutput();
    // Unloads a finished load's asset and drops the request; the other fields keep their values.
    void Dispose();

    const std::string& Name() const { return name; }
    // Null until the load has failed.
    const std::runtime_error* Exception() const { return exception.get(); }
    // Null until the load has finished with a sound.
    const std::shared_ptr<platform::AudioClip>& AudioClip() const { return audioClip; }
    bool UseNativeAudio() const { return useNativeAudio; }
    bool Loading() const { return !audioClip && !exception; }
    // Seconds; 0 while loading or after a failure.
    float Length() const { return audioClip ? audioClip->Length() : 0.0f; }
    bool Referenced() const { return referenceCount > 0; }
    std::int32_t ReferenceCount() const { return referenceCount; }

    // This clip's node in the cache's ranked list.
    RankedList::iterator ListNode;

private:
    // May fall below 0 through the cache's TryUnload; 0 or less counts as unreferenced.
    std::int32_t referenceCount = 0;
    std::shared_ptr<platform::AssetRequest> loadRequest;
    // Kept for callers that ask for it; playback does not differ.
    bool useNativeAudio;
    std::string name;
    std::shared_ptr<std::runtime_error> exception;
    std::shared_ptr<platform::AudioClip> audioClip;
    bool outputPrepared = false;
};

}  // namespace Orvane
