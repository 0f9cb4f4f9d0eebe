#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"

namespace app {

// Runs the game as the options say: in a window, or headless with a fixed frame time of 1/60 s,
// seeded random numbers, an input script, a screenshot of the last frame and a JSON report.
// The same seed and script give the same frames and the same screenshot bytes.
class Host {
public:
    explicit Host(Options options);
    ~Host();
    // The process exit code: 0 done, 1 no display or a write failed, 2 a bad file.
    int Run();

    // CPU milliseconds of each frame run (update and drawing), for the report.
    const std::vector<double>& FrameTimes() const { return _frameMs; }

private:
    int Prepare();
    int RunHeadless();
    int RunWindow();
    int RunBrowser();
    bool WriteReport(std::string& error) const;

    Options _options;
    std::vector<double> _frameMs;
    std::string _sceneRun;
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace app
