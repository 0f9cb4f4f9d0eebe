#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/BalanceRecorder.h"

namespace app {

// The balance plot: money held (thin line) and money earned in the level (thick line) over game
// minutes, one colour per level, on a logarithmic money axis so that every level's curve shows
// even though goals grow from level to level. Each completion is marked by a vertical line with
// the level and the minutes it took. Drawn by the software painter into a PNG.
class BalancePlot {
public:
    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 700;

    // False, with `error` naming the file, when the PNG cannot be drawn or written.
    static bool Write(const std::vector<BalanceRecorder::Row>& rows,
                      const std::vector<BalanceRecorder::Completion>& completions, const std::filesystem::path& file,
                      std::string& error);

    // Axis text of a money amount, in the game's own amount form: 1, 10, 100, 1K, ... 1M, 1B, ...
    static std::string AmountText(double amount);
};

}  // namespace app
