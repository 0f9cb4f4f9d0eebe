#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioVoice.h"
#include "platform/core/Behaviour.h"

namespace platform {

// Plays one clip at a time on a voice of the current audio output. A new source has no clip,
// does not loop, pitch 1 and volume 1.
class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    void Fields(FieldVisitor& f) override;
    void OnCreate() override;
    void OnDestroy() override;

    // Setting a clip stops the current sound.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);
    // 1 is normal speed (and normal length).
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    // Linear gain: 0 silent, 1 full level.
    float Volume() const { return _volume; }
    void SetVolume(float gain);

    // Starts the clip from its beginning; nothing happens without a playable clip.
    void Play();
    void Stop();
    // True from Play until the sound ends by itself or is stopped.
    bool IsPlaying() const;
    // Playback position in seconds and in sample frames; leaves 0 once sound is produced, and
    // after a sound has played to its end it reads the end until the next Play or Stop.
    float Time() const;
    int64_t TimeSamples() const;

private:
    AudioVoice& Voice();

    std::shared_ptr<AudioClip> _clip;
    bool _loop = false;
    float _pitch = 1;
    float _volume = 1;
    std::unique_ptr<AudioVoice> _voice;
};

}  // namespace platform
