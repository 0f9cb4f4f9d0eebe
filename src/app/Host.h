#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameStats.h"
#include "app/HostFrame.h"
#include "app/Options.h"
#include "platform/core/Shell.h"

namespace app {

// Runs the game as the options say: in a window, or headless with a fixed frame time of 1/60 s,
// seeded random numbers, an input script, a screenshot of the last frame and a JSON report.
// The same seed and script give the same frames and the same screenshot bytes.
class Host {
public:
    explicit Host(Options options);
    ~Host();
    // The process exit code: 0 done, 1 no display, the save folder in use by another process or
    // a write failed, 2 a bad file.
    int Run();

private:
    // The run's set-up: PrepareRun (options, runtime, save folder), ReadScene, PlaceScene.
    int Prepare();
    int PrepareRun();
    // Reads the scene's file for about `budget`; `done` says whether it is read (or failed).
    int ReadScene(std::chrono::steady_clock::duration budget, bool& done);
    int PlaceScene();
    int RunHeadless();
    int RunWindow();
    // The browser: the page runs the frames, and the set-up happens in the first of them.
    int RunPage(platform::Shell::Page& page);
    bool WriteReport(std::string& error) const;
    // Writes what the save store still holds; false, with the records named, when some could not be.
    bool SavesWritten() const;
    // The frame step with this run's input script and bot.
    HostFrame Step() const;

    Options _options;
    // CPU milliseconds of the frames run (update and drawing), for the report.
    FrameStats _frames;
    std::string _sceneRun;
    // The page runs the frames (a browser).
    bool _page = false;
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace app
