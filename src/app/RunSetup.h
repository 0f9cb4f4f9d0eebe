#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputState.h"

namespace platform {
class OpenAlOutput;
class Runtime;
class WaitingOutput;
}  // namespace platform

namespace app {

// The start of a run, written once for every host that plays the game (Host, BalanceSimulator):
// the silent audio output of runs without a sound card, the seeded random numbers, the runtime
// with its screen size, the UI event system and the recorder, and the claim on the save folder.
// It owns the runtime, which holds the run's audio output.
class RunSetup {
public:
    // The screen the run lays out for, in pixels: a phone held upright unless a host says otherwise.
    struct Screen {
        int width = platform::InputState::kDefaultWidth;
        int height = platform::InputState::kDefaultHeight;
    };
    // What the run's BalanceRecorder keeps: nothing (no recorder), the totals, or also the rows.
    enum class Recorder { None, Totals, Rows };
    struct Settings {
        std::uint32_t seed = 1;
        Screen screen;
        // Sound is mixed to nowhere, in step with the frames (headless runs).
        bool silentAudio = false;
        // The sound device opens only when the host says (OpenSoundDevice): a browser's opens
        // slowly and sounds only after the player's first touch anyway.
        bool soundDeviceLater = false;
        Recorder recorder = Recorder::None;
    };

    explicit RunSetup(const Settings& settings);
    ~RunSetup();
    RunSetup(const RunSetup&) = delete;
    RunSetup& operator=(const RunSetup&) = delete;

    platform::Runtime& runtime() { return *_runtime; }
    const Screen& screen() const { return _screen; }
    // The silent output, or null when the run uses the sound card (or none could be opened).
    platform::OpenAlOutput* silentAudio() const { return _silentAudio.get(); }
    // Opens the sound device held back by soundDeviceLater (once; nothing without it).
    void OpenSoundDevice();

    // Opens `folder` as the run's save store; false, with the reason, when another game holds it
    // (two games on one folder would tear each other's records).
    bool ClaimSaves(const std::filesystem::path& folder, std::string& why);
    // The errors of files the scene cannot run without, reported since the last call.
    std::vector<std::string> TakeRequiredFailures();

private:
    Screen _screen;
    std::shared_ptr<platform::OpenAlOutput> _silentAudio;
    std::shared_ptr<platform::WaitingOutput> _laterAudio;
    std::unique_ptr<platform::Runtime> _runtime;
};

}  // namespace app
