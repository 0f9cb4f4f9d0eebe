/*
 * Turns the state of the running game into counts, completions and sample rows. Each late frame
 * takes a snapshot of the scene and compares the manager's state, level and counters with those
 * remembered from the frame before; the differences mark the start of play, a completion or a
 * purchase. The remembered values are therefore updated only after the comparisons that use them.
 * The report callback takes a fresh snapshot of its own and adds the recorder's totals when a
 * recorder exists.
 */
#include "app/BalanceRecorder.h"

#include <algorithm>
#include <cmath>

#include "app/GameReport.h"
#include "game/bumpers/Bump.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Ball.h"
#include "game/field/Level.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody2D.h"

namespace app {

namespace {

using State = Tessoric::Quillmoor::Manager::State;

// Searches the roots in order and returns the first manager found, or null when the scene has
// none.
Manager* FindManager(platform::Runtime& runtime) {
    for (auto& root : runtime.MainScene().Roots())
        if (Manager* m = root->GetBehaviourInChildren<Manager>()) return m;
    return nullptr;
}

// Initializing this constant is what registers the callback, so nothing has to call it by name.
// Without a runtime or a manager the callback leaves the report's object untouched.
const bool kReported = GameReport::Add("game", [](nlohmann::ordered_json& game) {
    if (!platform::Runtime::Exists()) return;
    platform::Runtime& runtime = platform::Runtime::Current();
    const BalanceRecorder::Snapshot s = BalanceRecorder::Take(runtime);
    if (!s.found) return;
    const BalanceRecorder* recorder = BalanceRecorder::Current();
    game["level_index"] = s.levelIndex;
    // Without a recorder the report says zero completions and gets an empty list, while the peak
    // and purchase entries are left out.
    game["levels_completed"] = recorder ? recorder->completions().size() : 0;
    game["money"] = s.money;
    game["total_money"] = s.totalMoney;
    game["balls_alive"] = s.ballsAlive;
    game["cash_bodies"] = s.cashBodies;
    game["bumpers"] = s.bumpers;
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    if (recorder) {
        for (const auto& c : recorder->completions())
            levels.push_back({{"level", c.level},
                              {"level_index", c.levelIndex},
                              {"game_seconds", std::round(c.seconds * 1000) / 1000}});
        game["peak_balls_alive"] = recorder->peakBallsAlive();
        game["purchases"] = recorder->purchases();
    }
    game["completed_levels"] = std::move(levels);
});

}  // namespace

BalanceRecorder* BalanceRecorder::Current() {
    return platform::Runtime::Exists() ? platform::Runtime::Current().FindSystem<BalanceRecorder>() : nullptr;
}

BalanceRecorder::Snapshot BalanceRecorder::Take(platform::Runtime& runtime) {
    Snapshot s;
    Manager* manager = FindManager(runtime);
    if (!manager) return s;
    s.found = true;
    s.levelIndex = manager->levelIndex();
    s.money = manager->currentMoney();
    s.totalMoney = manager->totalMoneyCount();
    if (Level* level = manager->Object().GetBehaviourInChildren<Level>()) {
        // Balls are children of the level's ball root; counting there saves a walk of the field.
        if (const platform::SceneObject* root = level->ballRoot()) {
            for (const auto& child : root->Children())
                if (const Ball* ball = child->GetBehaviour<Ball>(); ball && ball->IsActiveAndEnabled()) ++s.ballsAlive;
        } else {
            for (const Ball* ball : level->Object().GetBehavioursInChildren<Ball>())
                if (ball->IsActiveAndEnabled()) ++s.ballsAlive;
        }
        const auto& cash = level->cashList();
        // Entries of the list that test as empty are not counted, so the figure can be smaller
        // than the list's size.
        s.cashBodies = static_cast<int>(
            std::count_if(cash.begin(), cash.end(), [](const auto& c) { return static_cast<bool>(c); }));
        s.bumpers = static_cast<int>(std::count_if(level->bumpers().begin(), level->bumpers().end(), [](const auto& b) {
            return b && b->Object().ActiveInHierarchy();
        }));
    }
    return s;
}

void BalanceRecorder::OnLateFrame() {
    // The search is repeated only while no manager is held; until one turns up, frames leave no
    // trace in the record.
    if (!_manager) {
        Manager* m = FindManager(_runtime);
        if (!m) return;
        _manager = platform::Ref<Manager>(m);
    }
    Manager& manager = *_manager;
    const double now = _runtime.Time();
    const Snapshot s = Take(_runtime);
    _ballsAlive = s.ballsAlive;
    _peakBalls = std::max(_peakBalls, s.ballsAlive);

    const int state = static_cast<int>(manager.state());
    const int counters[5] = {manager.bumperCountLevel(), manager.ballNumberLevel(), manager.speedLevel(),
                             manager.unlockBumperBoxCount(), manager.unlockShooterCount()};
    // The first frame with a manager sets the baseline: a counter that already stands at 3 adds no
    // purchases, and only later rises count.
    if (!_seen) {
        _seen = true;
        _levelStart = now;
        _lastLevel = manager.levelIndex();
        std::copy(std::begin(counters), std::end(counters), _lastCounters);
    }
    // The level's clock restarts when PreGame gives way to Game, so time spent before play is left
    // out.
    if (state == static_cast<int>(State::Game) && _lastState == static_cast<int>(State::PreGame)) _levelStart = now;
    // A level ends in completion when play stops with its goal reached.
    const PlayerData* data = manager.playerData();
    if (state == static_cast<int>(State::GameOver) && _lastState == static_cast<int>(State::Game) && data &&
        manager.totalMoneyCount() >= data->LevelGoalMoney(manager.levelIndex())) {
        // This comes before the push below: AddRow numbers a row as completions plus one, so
        // afterwards the row would fall under the next level.
        AddRow(now, s, true);  // the last moment of play of the level
        const int level = static_cast<int>(_completions.size()) + 1;
        // Play begun at 120 s and ended at 300 s is stored as 180 seconds, completed at 300.
        _completions.push_back({level, manager.levelIndex(), now - _levelStart, now});
    }
    _lastState = state;

    // Purchases raise the upgrade and unlock counters; a completion resets them to their start.
    if (manager.levelIndex() == _lastLevel)
        for (int i = 0; i < 5; ++i) _purchases += std::max(0, counters[i] - _lastCounters[i]);
    // Updated even when the level has changed, so the next frame compares with the new level's
    // counters.
    std::copy(std::begin(counters), std::end(counters), _lastCounters);
    _lastLevel = manager.levelIndex();

    // The next row is due a full interval after this one's actual time, not on a fixed grid: a row
    // at 1.02 s puts the next at 2.02 s or later. Completion rows do not shift this schedule.
    if (now >= _nextRow) {
        AddRow(now, s, state == static_cast<int>(State::Game));
        _nextRow = now + kRowSeconds;
    }
}

void BalanceRecorder::AddRow(double time, const Snapshot& s, bool playing) {
    if (!_keepRows) return;
    _rows.push_back(
        {time, static_cast<int>(_completions.size()) + 1, s.levelIndex, s.money, s.totalMoney, _purchases, playing});
}

}  // namespace app
