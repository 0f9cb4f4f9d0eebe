#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/BalanceRecorder.h"
#include "app/FrameStats.h"
#include "app/Options.h"

namespace app {

class RunSetup;

// The balance simulator (--simulate-levels N): the autoplay bot, with the policy of --bot,
// plays the game headless at the fixed frame time, with no pacing, on a fresh save folder,
// optionally with another tuning record, until N levels are completed or the game-time limit
// passes. It then writes <stem>.csv (one row per second of game time and one per completion)
// and <stem>.png (BalancePlot), and prints how long each level took.
class BalanceSimulator {
public:
    static constexpr const char* kStem = "balance";
    // The files of a run with the default stem.
    static constexpr const char* kCsvName = "balance.csv";
    static constexpr const char* kPngName = "balance.png";

    explicit BalanceSimulator(Options options, std::string stem = kStem)
        : _options(std::move(options)), _stem(std::move(stem)) {}

    // The process exit code: 0 when N levels were completed, 1 when the limit passed first or
    // an output could not be written, 2 for a bad file or folder (message on standard error).
    int Run();

    // Results of the last Run.
    const std::vector<BalanceRecorder::Completion>& Completions() const { return _completions; }
    const std::vector<BalanceRecorder::Row>& Rows() const { return _rows; }
    long Frames() const { return static_cast<long>(_frames.Count()); }
    int PeakBallsAlive() const { return _peakBalls; }
    // Median and 99th percentile of the whole-frame CPU time over the frames whose ball count
    // was within 10 % of the peak.
    double PeakFrameMsMedian() const { return _peakMedian; }
    double PeakFrameMsP99() const { return _peakP99; }

    // Writes the rows as CSV: game_seconds,level,level_index,money,total_money,purchases, where
    // level counts the levels played from 1 and level_index is the manager's (it wraps).
    static bool WriteCsv(const std::vector<BalanceRecorder::Row>& rows, const std::filesystem::path& file,
                         std::string& error);
    // Makes the --balance-dir folder if it is missing, before anything plays, so that a long run
    // never ends unable to write its results; false, with a message on standard error, when the
    // folder cannot be made.
    static bool MakeOutputFolder(const std::string& dir);

private:
    int Simulate(RunSetup& setup);
    bool WriteReport(std::string& error) const;

    Options _options;
    std::string _stem;
    std::vector<BalanceRecorder::Completion> _completions;
    std::vector<BalanceRecorder::Row> _rows;
    FrameStats _frames;
    int _peakBalls = 0;
    double _peakMedian = 0, _peakP99 = 0;
};

}  // namespace app
