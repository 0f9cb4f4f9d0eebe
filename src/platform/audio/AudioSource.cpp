/*
 * Keeps a sound's settings itself and mirrors them onto a voice that is made late. The setters
 * store the value first and forward it only if a voice exists; Voice() replays the stored values
 * onto a new one, so settings made before it are not lost. Queries read the voice and answer false
 * or 0 without one.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioOutput.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<AudioSource>("AudioSource");
}

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

// Writes the members directly, past the setters; OnCreate comes after the editor data, so the
// voice it makes picks them up.
void AudioSource::Fields(FieldVisitor& f) {
    f("loop", _loop);
    f("pitch", _pitch);
    f("volume", _volume);
}

void AudioSource::OnCreate() { Voice(); }

void AudioSource::OnDestroy() {
    if (_voice) _voice->Stop();
    _voice.reset();
    _clip.reset();
}

// The voice comes from the output current when the source is created in a scene, or when a
// detached source is first used.
AudioVoice& AudioSource::Voice() {
    if (!_voice) {
        _voice = AudioOutput::Current().CreateVoice();
        _voice->SetLoop(_loop);
        _voice->SetPitch(_pitch);
        _voice->SetGain(_volume);
        _voice->SetClip(_clip);
    }
    return *_voice;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    _clip = std::move(clip);
    if (_voice) _voice->SetClip(_clip);
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    if (_voice) _voice->SetLoop(loop);
}

void AudioSource::SetPitch(float pitch) {
    _pitch = pitch;
    if (_voice) _voice->SetPitch(pitch);
}

void AudioSource::SetVolume(float gain) {
    // Negative values become 0, and so does NaN, because it fails the comparison.
    _volume = gain > 0 ? gain : 0.0f;
    if (_voice) _voice->SetGain(_volume);
}

void AudioSource::Play() {
    if (!_clip) return;
    Voice().Play();
}

void AudioSource::Stop() {
    if (_voice) _voice->Stop();
}

bool AudioSource::IsPlaying() const { return _voice && _voice->IsPlaying(); }

int64_t AudioSource::TimeSamples() const { return _voice ? _voice->SampleOffset() : 0; }

float AudioSource::Time() const {
    if (!_clip || _clip->SampleRate() <= 0) return 0;
    // Counts clip frames, not elapsed time: frame 22050 of a 44100 Hz clip reads 0.5 at whatever
    // pitch.
    return static_cast<float>(TimeSamples()) / static_cast<float>(_clip->SampleRate());
}

}  // namespace platform
