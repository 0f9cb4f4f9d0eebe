#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/AutoplayPolicy.h"
#include "platform/input/InputState.h"

namespace app {

// The command line of the game.
struct Options {
    bool headless = false;
    std::optional<int> frames;       // stop after this many frames
    std::optional<double> seconds;   // or after this much game time (headless: 1/60 s per frame)
    std::uint32_t seed = 1;
    std::string saveDir;             // empty: the user's data folder
    std::string inputScript;
    std::string recordInput;
    std::string screenshot;
    std::string report;
    std::string scene = "scenes/Game";
    bool sceneGiven = false;         // --scene was on the command line
    bool software = false;
    bool keepRunningUnfocused = false;  // the window keeps playing without the keyboard focus
    bool autoplay = false;           // a bot plays through pointer events
    std::string bot = AutoplayPolicy::kDefault;      // the bot's policy by name; "all": the simulator plays each
    int simulateLevels = 0;          // > 0: the balance simulator plays this many levels headless
    double simulateMinutes = 240;    // game-time limit of a simulation
    std::string tuning;              // tuning record file used instead of the scene's
    std::string balanceDir = ".";    // where the simulator writes balance.csv and balance.png
    bool simulateDraw = false;       // the simulator draws every frame (for frame-time figures)
    bool devAdUnits = false;         // development builds: the game gets the ad sandbox's ad units
    int stressBalls = 0;             // > 0: this many balls are kept alive (frame measurements)
    // The headless frame in pixels, or the window's first size in screen units (--size WxH).
    int screenWidth = kDefaultWidth;
    int screenHeight = kDefaultHeight;

    // Frames a headless run makes when neither --frames nor --seconds is given.
    static constexpr int kDefaultHeadlessFrames = 300;
    static constexpr float kFrameTime = 1.0f / 60.0f;
    // The phone picture screenshots are compared at; --size gives other shapes.
    static constexpr int kDefaultWidth = platform::InputState::kDefaultWidth;
    static constexpr int kDefaultHeight = platform::InputState::kDefaultHeight;
    static constexpr int kMinSide = 64, kMaxSide = 8192;
    // The frame count to run, or nothing for "until the window closes".
    std::optional<int> FrameLimit() const;
};

// "WxH" (two whole numbers from kMinSide to kMaxSide) as a width and a height; false otherwise.
bool ParseSize(const std::string& text, int& width, int& height);

// Parses the command line. On --help, `exitCode` is 0 and the help was printed; on a bad flag or
// value it is 2 and a one-line error naming the flag was printed to standard error.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

// How a reading of arguments ends, for the command line and the page alike: refused with `why`
// (printed to standard error as one line, exit code 2), or with `o` when `why` is empty (exit code 0).
std::optional<Options> Finish(Options o, const std::string& why, int& exitCode);

}  // namespace app
