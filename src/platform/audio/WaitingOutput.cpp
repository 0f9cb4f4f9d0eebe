/*
 * Stands in for an audio output until its device is opened, recording what voices are told and
 * replaying it on Open. Voices made earlier stay in their owners' hands and become thin forwarders
 * to a device voice; those made later come straight from the device. The output and its waiting
 * voices share one State, through which Open finds the voices.
 */
#include "platform/audio/WaitingOutput.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

namespace {
class WaitingVoice;
}

// Held jointly by the output and its voices, so a voice that outlives the output can still take
// itself off the list. The voice pointers do not own.
struct WaitingOutput::State {
    std::function<AudioOutput&()> open;
    AudioOutput* device = nullptr;
    bool paused = false;
    std::vector<WaitingVoice*> voices;
};

namespace {

// Keeps a voice's settings until the device is there, then hands them to the device's voice and
// passes everything on to it.
class WaitingVoice final : public AudioVoice {
public:
    explicit WaitingVoice(std::shared_ptr<WaitingOutput::State> state) : _state(std::move(state)) {
        _state->voices.push_back(this);
    }
    ~WaitingVoice() override {
        auto& v = _state->voices;
        // Needed before Open, which would otherwise attach a destroyed voice; afterwards the list
        // is empty and nothing is found.
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    WaitingVoice(const WaitingVoice&) = delete;
    WaitingVoice& operator=(const WaitingVoice&) = delete;

    // Play comes last so the clip starts with its loop, pitch and gain in place. The clip
    // reference is then dropped, since this voice no longer reads it.
    void Attach(AudioOutput& device) {
        _voice = device.CreateVoice();
        _voice->SetLoop(_loop);
        _voice->SetPitch(_pitch);
        _voice->SetGain(_gain);
        _voice->SetClip(_clip);
        if (_playing) _voice->Play();
        _clip.reset();
    }

    void SetClip(const std::shared_ptr<AudioClip>& clip) override {
        if (_voice) return _voice->SetClip(clip);
        _clip = clip;
        // A new clip needs its own Play, even when the previous one was looping.
        _playing = false;
    }
    void SetLoop(bool loop) override {
        if (_voice) return _voice->SetLoop(loop);
        _loop = loop;
        // A clip that plays once, started while nothing could sound, is over.
        if (!_loop) _playing = false;
    }
    void SetPitch(float pitch) override {
        if (_voice) return _voice->SetPitch(pitch);
        _pitch = pitch;
    }
    void SetGain(float gain) override {
        if (_voice) return _voice->SetGain(gain);
        _gain = gain;
    }
    void Play() override {
        if (_voice) return _voice->Play();
        // Looping must be set before Play: Play followed by SetLoop(true) leaves the voice stopped
        // when the device opens.
        _playing = _loop && _clip;
    }
    void Stop() override {
        if (_voice) return _voice->Stop();
        _playing = false;
    }
    bool IsPlaying() const override { return _voice ? _voice->IsPlaying() : _playing; }
    int64_t SampleOffset() const override { return _voice ? _voice->SampleOffset() : 0; }

private:
    std::shared_ptr<WaitingOutput::State> _state;
    std::unique_ptr<AudioVoice> _voice;
    std::shared_ptr<AudioClip> _clip;
    bool _loop = false;
    float _pitch = 1.0f;
    float _gain = 1.0f;
    bool _playing = false;
};

}  // namespace

WaitingOutput::WaitingOutput(std::function<AudioOutput&()> open) : _state(std::make_shared<State>()) {
    _state->open = std::move(open);
}

WaitingOutput::~WaitingOutput() = default;

std::unique_ptr<AudioVoice> WaitingOutput::CreateVoice() {
    if (_state->device) return _state->device->CreateVoice();
    return std::make_unique<WaitingVoice>(_state);
}

void WaitingOutput::SetPaused(bool paused) {
    _state->paused = paused;
    if (_state->device) _state->device->SetPaused(paused);
}

bool WaitingOutput::Paused() const { return _state->paused; }

bool WaitingOutput::Prepare(AudioClip& clip) { return _state->device && _state->device->Prepare(clip); }

void WaitingOutput::Open() {
    if (_state->device) return;
    AudioOutput& device = _state->open();
    _state->device = &device;
    // Passed on before any voice attaches, so music started during a pause does not begin on a
    // running device.
    device.SetPaused(_state->paused);
    for (WaitingVoice* v : _state->voices) v->Attach(device);
    _state->voices.clear();
}

bool WaitingOutput::Opened() const { return _state->device != nullptr; }

}  // namespace platform
