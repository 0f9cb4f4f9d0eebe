#include "platform/audio/AudioClip.h"

namespace platform {

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate)
    : _name(std::move(name)),
      _samples(std::move(samples)),
      _channels(channels > 0 ? channels : 1),
      _sampleRate(sampleRate),
      _frames(static_cast<int64_t>(_samples.size()) / _channels) {}

AudioClip::~AudioClip() = default;

void AudioClip::Release() {
    _released = true;
    // The backend data goes first: it stops whatever still plays the clip before freeing its copy.
    _backend.reset();
    _samples.clear();
    _samples.shrink_to_fit();
}

void AudioClip::SetBackend(std::unique_ptr<BackendData> data) { _backend = std::move(data); }

}  // namespace platform
