#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/Asset.h"

namespace platform {

// A decoded sound: interleaved 16-bit samples, one or two channels. Decoded on the loader's
// worker thread; everything else happens on the frame-loop thread.
class AudioClip final : public Asset {
public:
    // What an output keeps with a clip (an uploaded buffer); dropped when the clip is released.
    class BackendData {
    public:
        virtual ~BackendData() = default;
        // The output that made it; another output makes its own.
        virtual const void* Owner() const = 0;
    };

    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int sampleRate);
    ~AudioClip() override;

    std::string TypeName() const override { return "AudioClip"; }
    // Frees the samples and the output's copy; the clip keeps its length but no longer plays.
    void Release() override;

    const std::string& Name() const { return _name; }
    // Seconds at normal pitch.
    float Length() const { return _sampleRate > 0 ? static_cast<float>(_frames) / static_cast<float>(_sampleRate) : 0.0f; }
    int64_t Frames() const { return _frames; }
    int Channels() const { return _channels; }
    int SampleRate() const { return _sampleRate; }
    bool Released() const { return _released; }
    const std::vector<int16_t>& Samples() const { return _samples; }

    BackendData* Backend() const { return _backend.get(); }
    void SetBackend(std::unique_ptr<BackendData> data);

private:
    std::string _name;
    std::vector<int16_t> _samples;
    int _channels;
    int _sampleRate;
    int64_t _frames;
    bool _released = false;
    std::unique_ptr<BackendData> _backend;
};

}  // namespace platform
