#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/BalanceComparison.h"

namespace app {

// The spread between players: for each level, one bar per policy of the minutes it took, side
// by side, so a designer reads the range from a quick player to a slow one at a glance. A level
// that a policy did not complete has no bar for it. Drawn by the software painter into a PNG.
class StrategyPlot {
public:
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 700;

    // False, with `error` naming the file, when the PNG cannot be drawn or written.
    static bool Write(const std::vector<BalanceComparison::Result>& results, const std::filesystem::path& file,
                      std::string& error);
};

}  // namespace app
