#pragma once
#include <vector>

#include "game/economy/Amount.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

class Manager;

namespace app {

// Watches the game manager once per frame (after routines and tweens): when each level was
// started and completed, how much money was held and earned, how many purchases were made, and
// how many balls were alive. The headless report's "game" object and the balance simulator read it.
class BalanceRecorder : public platform::RuntimeSystem {
public:
    // Without `keepRows` no rows are kept: a long run's memory stays flat.
    BalanceRecorder(platform::Runtime& runtime, bool keepRows) : _runtime(runtime), _keepRows(keepRows) {}
    void OnLateFrame() override;

    // The game as it is now, read from the scene.
    struct Snapshot {
        bool found = false;  // a game manager is in the main scene
        int levelIndex = 0;
        Amount money = 0;
        Amount totalMoney = 0;
        int ballsAlive = 0;
        int cashBodies = 0;
        int bumpers = 0;  // active bumpers of the current level
    };
    static Snapshot Take(platform::Runtime& runtime);

    // Levels are counted in the order they are played: the level tables and templates repeat,
    // so the level index alone does not tell the fourth level from the first.
    struct Completion {
        int level;  // 1 for the first level completed in this run
        int levelIndex;
        double seconds;  // game time from the start of play of the level to its completion
        double at;       // game time of the completion since the run started
    };
    // One sample every kRowSeconds of game time and one at each completion.
    struct Row {
        double time;  // game seconds since the run started
        int level;    // the level in play: completions so far + 1
        int levelIndex;
        Amount money;
        Amount totalMoney;
        int purchases;  // purchases and unlocks since the run started
        // In play (not sliding in, nor ending): balls of an ended level still pay in until the
        // level's progress is reset, and that money counts towards no level.
        bool playing;
    };
    static constexpr double kRowSeconds = 1.0;

    const std::vector<Completion>& completions() const { return _completions; }
    const std::vector<Row>& rows() const { return _rows; }
    int purchases() const { return _purchases; }
    int peakBallsAlive() const { return _peakBalls; }
    // Balls alive at the end of the last frame seen.
    int ballsAlive() const { return _ballsAlive; }

    // The recorder of the current runtime, or null.
    static BalanceRecorder* Current();

private:
    void AddRow(double time, const Snapshot& s, bool playing);

    platform::Runtime& _runtime;
    platform::Ref<Manager> _manager;
    std::vector<Completion> _completions;
    std::vector<Row> _rows;
    bool _keepRows;
    int _ballsAlive = 0;
    int _purchases = 0;
    int _peakBalls = 0;
    double _nextRow = 0;
    double _levelStart = 0;
    bool _seen = false;
    int _lastState = -1;
    int _lastLevel = -1;
    int _lastCounters[5] = {};
};

}  // namespace app
