#include "Orvane/sound/Channel.h"

#include <cmath>

#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"

namespace Orvane {

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}

SoundManager::Channel::Channel(platform::AudioSource* s) : source(s) {}

void SoundManager::Channel::RequestPlay(std::shared_ptr<Clip> requested, float base, float volumeModifier, bool loop,
                                        float pitch, float startDelay, float fadeDuration, bool startWithPaused,
                                        float silence, bool) {
    // A clip that already failed leaves whatever plays untouched.
    if (!requested || requested->Exception()) return;
    StopImmediately();
    baseVolume = volume = base;
    platform::AudioSource* s = source.Get();
    if (s) {
        s->SetLoop(loop);
        s->SetPitch(pitch);
    }
    clip = std::move(requested);
    clip->Refer();
    playRequested = true;
    // A negative duration is taken as no fade: as a rate it would silence the sound at once.
    if (fadeDuration > 0) {
        fadeSpeed = (base - silence) / fadeDuration;
        fadedVolume = silence;
    } else {
        fadeSpeed = 0;
        fadedVolume = base;
    }
    if (s) s->SetVolume(FromDecibel(fadedVolume + volumeModifier));
    paused = startWithPaused;
    delay = startDelay;
    ManualUpdate(0, volumeModifier, silence);
    // Delay and pitch do not enter the estimate; a clip still loading has length 0.
    if (loop) {
        estimatedEndTime = TimePoint::max();
    } else {
        auto length = std::chrono::duration<double>(clip ? clip->Length() : 0.0f);
        estimatedEndTime = std::chrono::system_clock::now() +
                           std::chrono::duration_cast<std::chrono::system_clock::duration>(length);
    }
}

void SoundManager::Channel::ManualUpdate(float deltaTime, float volumeModifier, float silence) {
    if (paused) return;
    // A sound without samples never leaves position 0, so its source cannot show that it has
    // ended: it ends at the update after its start.
    if (playing && clip && clip->AudioClip() && clip->AudioClip()->Frames() == 0) {
        StopImmediately();
        return;
    }
    if (playRequested) TryPlay(deltaTime);
    if (!playing) return;
    if (fadeSpeed != 0) {
        // A fade-in ends at the requested level when that is below full level, and holds there.
        float upper = fadeSpeed > 0 && baseVolume < 0 ? baseVolume : 0.0f;
        if (std::isinf(fadeSpeed)) fadedVolume = fadeSpeed < 0 ? silence : upper;
        else fadedVolume += fadeSpeed * deltaTime;
        fadedVolume = std::max(silence, std::min(fadedVolume, upper));
        if (fadedVolume <= silence && fadeSpeed < 0) StopImmediately();
    }
    UpdateVolume(volumeModifier);
}

void SoundManager::Channel::TryPlay(float deltaTime) {
    // The delay runs out at the first update that begins with no time left.
    float previous = delay;
    delay -= deltaTime;
    if (previous > 0 || clip->Loading()) return;
    playRequested = false;
    // A clip that failed while waiting plays nothing; its reference stays until the next stop.
    if (!clip->AudioClip()) return;
    if (platform::AudioSource* s = source.Get()) {
        s->SetClip(clip->AudioClip());
        s->Play();
    }
    playing = true;
}

void SoundManager::Channel::UpdateVolume(float volumeModifier) {
    platform::AudioSource* s = source.Get();
    if (!s) return;
    if (s->IsPlaying()) {
        // The source is written only when the level changes.
        float level = fadedVolume + volumeModifier;
        if (level != volume) {
            volume = level;
            s->SetVolume(FromDecibel(level));
        }
        if (!actuallyStarted && s->TimeSamples() != 0) actuallyStarted = true;
    } else if (actuallyStarted || s->TimeSamples() != 0) {
        // Ended by itself. A source that stands at position 0 has not begun (start-up latency);
        // one that stopped past 0 has played, even if no update saw it move.
        StopImmediately();
    }
}

void SoundManager::Channel::Stop(float fadeDuration, float silence) {
    // The rate comes from the base level. With no time, or nothing to fade, it stops at the next update.
    if (fadeDuration > 0 && baseVolume > silence) fadeSpeed = (silence - baseVolume) / fadeDuration;
    else fadeSpeed = -kInfinity;
}

void SoundManager::Channel::StopImmediately() {
    if (platform::AudioSource* s = source.Get()) s->Stop();
    if (clip) {
        clip->Release();
        clip.reset();
    }
    playing = false;
    playRequested = false;
    actuallyStarted = false;
}

void SoundManager::Channel::SetPitch(float pitch) {
    if (platform::AudioSource* s = source.Get()) s->SetPitch(pitch);
}

bool SoundManager::Channel::Looping() const {
    platform::AudioSource* s = source.Get();
    return s && s->Loop();
}

void SoundManager::Channel::Dispose() {
    if (clip) {
        clip->Release();
        clip.reset();
    }
    if (platform::AudioSource* s = source.Get()) {
        s->Stop();
        if (platform::Runtime::Exists() && !s->Object().Internal_Destroying()) platform::Destroy(s->Object());
    }
    source.Reset();
    playing = false;
    playRequested = false;
}

}  // namespace Orvane
