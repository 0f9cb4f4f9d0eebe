/*
 * Polls one asset request until it yields a sound or an error, passes the sound to the audio
 * output once, and gives the asset back on disposal.
 */
#include "Orvane/sound/Clip.h"

#include "platform/audio/AudioOutput.h"
#include "platform/core/Log.h"

namespace Orvane {

SoundManager::Clip::Clip(std::shared_ptr<platform::AssetRequest> request, std::string clipName, bool native)
    : loadRequest(std::move(request)), useNativeAudio(native), name(std::move(clipName)) {}

void SoundManager::Clip::ManualUpdate(float) {
    // Either outcome below ends Loading(), so a result is examined once and an error is logged
    // once.
    if (!Loading() || !loadRequest || !loadRequest->IsDone()) return;
    std::shared_ptr<platform::Asset> asset = loadRequest->Result();
    std::string message;
    if (!asset) {
        message = "can't load asset name=" + name;
    } else if (auto sound = std::dynamic_pointer_cast<platform::AudioClip>(asset)) {
        audioClip = std::move(sound);
        return;
    } else {
        message = "the asset is not AudioClip type=" + asset->TypeName();
    }
    exception = std::make_shared<std::runtime_error>(message);
    platform::Log::Error(message);
}

bool SoundManager::Clip::PrepareOutput() {
    if (outputPrepared || !audioClip) return false;
    // A refusal leaves the flag false, so a later call tries again.
    outputPrepared = platform::AudioOutput::Current().Prepare(*audioClip);
    return outputPrepared;
}

void SoundManager::Clip::Dispose() {
    // A load still in progress has no asset to give back, so its request is simply dropped.
    if (loadRequest && loadRequest->IsDone())
        if (auto asset = loadRequest->Result()) platform::Resources::Unload(asset);
    loadRequest.reset();
}

}  // namespace Orvane
