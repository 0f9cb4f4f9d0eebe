#pragma once
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "Orvane/sound/Clip.h"
#include "Orvane/sound/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"

namespace Orvane {

// Plays one request at a time on its own audio source: waits for the delay and the clip's load,
// starts it, fades in decibels, applies the manager's offsets and notices the end of a sound.
class SoundManager::Channel {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    explicit Channel(platform::AudioSource* source);

    // Replaces what the channel does with a request for `clip` (ignored if the clip has failed).
    // Levels in dB; delay and fadeDuration in seconds; startWithPaused holds it until EndPause.
    void RequestPlay(std::shared_ptr<Clip> clip, float baseVolume, float volumeModifier, bool loop, float pitch,
                     float delay, float fadeDuration, bool startWithPaused, float silence, bool useNativeAudio);
    void ManualUpdate(float deltaTime, float volumeModifier, float silence);
    // Fades from the base level to silence in fadeDuration seconds, then stops; 0 stops at the
    // next update.
    void Stop(float fadeDuration, float silence);
    void StopImmediately();
    void EndPause() { paused = false; }
    void SetPitch(float pitch);
    // Level in dB before the offsets; reaches the source at the next update.
    void SetVolume(float level) { fadedVolume = level; }
    void Dispose();

    bool Playing() const { return playing; }
    const std::shared_ptr<Clip>& CurrentClip() const { return clip; }
    // The channel never fails by itself: a load error stays with the clip.
    const std::runtime_error* Exception() const { return nullptr; }
    void SetBaseVolume(float db) { baseVolume = db; }
    float Volume() const { return volume; }
    TimePoint EstimatedEndTime() const { return estimatedEndTime; }
    bool Busy() const { return playRequested || playing; }
    // Null when the channel holds no clip.
    const std::string* ClipName() const { return clip ? &clip->Name() : nullptr; }
    bool Looping() const;

private:
    void TryPlay(float deltaTime);
    void UpdateVolume(float volumeModifier);

    bool playing = false;
    std::shared_ptr<Clip> clip;
    float baseVolume = 0;
    float volume = 0;
    TimePoint estimatedEndTime{};
    platform::Ref<platform::AudioSource> source;
    bool playRequested = false;
    bool actuallyStarted = false;
    float delay = 0;
    float fadeSpeed = 0;
    float fadedVolume = 0;
    bool paused = false;
};

}  // namespace Orvane
