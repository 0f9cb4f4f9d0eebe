#pragma once
#include <functional>

namespace platform {
class Runtime;
}

namespace app {

class AutoplayBot;
class InputScript;
class StressBalls;

// One frame as every host runs it (window, headless, balance simulator, browser), in this order:
// the input script's events due by the frame's end, the bot's move, the stress mode's new balls,
// the runtime frame, the sound mixed for the frame's time, the drawing; the CPU time of the frame
// and its drawing is measured, with the stress balls made (as a level's shots would be).
// Every part is optional: a host sets what it has.
class HostFrame {
public:
    InputScript* script = nullptr;
    AutoplayBot* bot = nullptr;
    StressBalls* stress = nullptr;
    // For sound output that is mixed in step with the frames (headless runs), with the frame's seconds.
    std::function<void(float seconds)> mixAudio;
    std::function<void()> draw;

    // Runs one frame of `dt` seconds; `scriptTime` is where the frame ends on the input script's
    // clock. Returns the frame's CPU milliseconds.
    double Step(platform::Runtime& runtime, double scriptTime, float dt);
};

}  // namespace app
