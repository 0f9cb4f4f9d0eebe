#pragma once
#include <functional>
#include <memory>

#include "platform/audio/AudioOutput.h"

namespace platform {

// An output whose device opens only when told (Open). A browser's sound device stalls the page
// for a tenth of a second and more as it opens, and cannot sound before the player's first touch
// anyway: the game sets up against this output and opens the device at that touch.
//
// Until Open its voices sound nowhere but keep what they are told (clip, loop, pitch, gain) and
// whether a looping clip was started; Open gives each a voice of the device with that state, so
// music started before the touch plays from then on. A clip that plays once and was started
// before Open is not heard (it would have been over) and reads as ended. Pausing is kept too.
class WaitingOutput final : public AudioOutput {
public:
    // `open` returns the device's output; it is called once, by Open, and must outlive the voices.
    explicit WaitingOutput(std::function<AudioOutput&()> open);
    ~WaitingOutput() override;
    WaitingOutput(const WaitingOutput&) = delete;
    WaitingOutput& operator=(const WaitingOutput&) = delete;

    std::unique_ptr<AudioVoice> CreateVoice() override;
    void SetPaused(bool paused) override;
    bool Paused() const override;
    // Handed on once the device is open; false until then.
    bool Prepare(AudioClip& clip) override;

    // Opens the device and moves every voice onto it; later calls do nothing.
    void Open();
    bool Opened() const;

    struct State;

private:
    std::shared_ptr<State> _state;
};

}  // namespace platform
