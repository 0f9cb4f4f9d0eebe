#pragma once
#include <memory>

#include "platform/audio/AudioVoice.h"

namespace platform {

class AudioClip;

// Where sound goes: the sound device, a loopback for tests, or nothing. Audio sources take their
// voices from the current output when they first need one.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual std::unique_ptr<AudioVoice> CreateVoice() = 0;
    // While paused nothing is heard and no playback position moves (the window is minimised).
    virtual void SetPaused(bool paused) = 0;
    virtual bool Paused() const = 0;
    // Hands the clip's samples to the output ahead of its first play, which then starts without
    // copying them. True once the clip is ready (or the output keeps no copy of its own); false
    // while the output cannot take them yet (its device is not open): ask again later.
    virtual bool Prepare(AudioClip& clip) {
        (void)clip;
        return true;
    }

    // The output in use: the one the current run was given by Use, else (also outside a run) the
    // default device, opened on first call. Without a working device that is a silent output that
    // still plays in real time.
    static AudioOutput& Current();
    // Makes `output` the current run's, for voices created from now on; null goes back to the
    // default. Returns the previous one. Voices already created stay on their own output. The run
    // holds the output until its runtime ends; the next run starts on the default. Only in a run.
    static std::shared_ptr<AudioOutput> Use(std::shared_ptr<AudioOutput> output);

    // For the host: pause or resume the current output.
    static void PauseAll() { Current().SetPaused(true); }
    static void ResumeAll() { Current().SetPaused(false); }
};

}  // namespace platform
