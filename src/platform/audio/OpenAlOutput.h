#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace platform {

// Audio output on OpenAL Soft. The backend's types stay in the .cpp.
class OpenAlOutput final : public AudioOutput {
public:
    struct Device;

    // The sound device's default output, opened on first use. When no device opens (no sound
    // card), a silent output mixed in real time on a thread of its own, so playback positions
    // still advance and sounds still end. The failure is logged once.
    static OpenAlOutput& Default();
    // An output that mixes only when asked (Render): sample-exact, needs no device.
    // `channels` is 1 or 2. Null (logged) when the library cannot make one.
    static std::shared_ptr<OpenAlOutput> OpenLoopback(int sampleRate, int channels);

    explicit OpenAlOutput(std::shared_ptr<Device> device);
    ~OpenAlOutput() override;

    std::unique_ptr<AudioVoice> CreateVoice() override;
    void SetPaused(bool paused) override;
    bool Paused() const override;
    bool Prepare(AudioClip& clip) override;

    // Loopback outputs: mixes the next `frames` frames and returns them interleaved. While paused
    // the result is silence and nothing advances. Empty for other outputs.
    std::vector<int16_t> Render(int frames);
    // Loopback outputs: mixes `seconds` of output and drops it, carrying parts of a frame over to
    // the next call. A headless host that steps fixed frames calls this once per frame, so
    // sounds start and end in step with its clock.
    void Advance(double seconds);
    // Name of the opened device, or "" when sound goes nowhere.
    std::string DeviceName() const;
    bool Silent() const;
    int SampleRate() const;

private:
    std::shared_ptr<Device> _device;
};

}  // namespace platform
