#pragma once
#include <string>
#include <vector>

#include "app/BalanceRecorder.h"
#include "app/Options.h"

namespace app {

// --simulate-levels N --bot all: the balance simulator once per policy, each in a process of its
// own on its own fresh save folder, as many at a time as the machine has cores (the game's
// runtime is one per process, so processes rather than threads). Each writes
// balance-<policy>.csv and .png and its printout to balance-<policy>.txt; this then draws
// balance-strategies.png (StrategyPlot) and prints the minutes per level side by side.
class BalanceComparison {
public:
    static constexpr const char* kPngName = "balance-strategies.png";

    explicit BalanceComparison(Options options) : _options(std::move(options)) {}

    struct Result {
        std::string bot;
        int exitCode = 0;
        std::vector<BalanceRecorder::Completion> completions;
    };

    // 0 when every policy completed N levels, 1 when one did not or an output could not be
    // written, 2 for a bad file or folder.
    int Run();
    const std::vector<Result>& Results() const { return _results; }

private:
    Options _options;
    std::vector<Result> _results;
};

}  // namespace app
