#pragma once
#include <cstdint>
#include <memory>

namespace platform {

class AudioClip;

// One playing slot of an audio output; an AudioSource drives exactly one.
class AudioVoice {
public:
    virtual ~AudioVoice() = default;
    // Stops the voice and sets what the next Play plays (null: nothing).
    virtual void SetClip(const std::shared_ptr<AudioClip>& clip) = 0;
    virtual void SetLoop(bool loop) = 0;
    // 1 is normal speed; negative values are taken as 0.
    virtual void SetPitch(float pitch) = 0;
    // Linear gain, 0 silent, 1 full level.
    virtual void SetGain(float gain) = 0;
    // Starts the clip from its beginning (restarts it when already playing).
    virtual void Play() = 0;
    // Stops and rewinds.
    virtual void Stop() = 0;
    // True from Play until the clip ends by itself or Stop; a paused output keeps it true.
    virtual bool IsPlaying() const = 0;
    // Playback position in sample frames from the clip's start. After the clip has played to its
    // end by itself it reads the clip's length until the next Play or Stop.
    virtual int64_t SampleOffset() const = 0;
};

}  // namespace platform
