#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "game/economy/Amount.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class FieldVisitor;
class SceneObject;
class Text;
}  // namespace platform
class Manager;

// Earnings while away. During play it measures the player's own income (money that balls bring
// to the goal, per second over the last minutes of play) and keeps it, with the wall-clock time,
// in the "Earnings" record beside "Manager". On a start after an absence of more than a minute it
// opens its panel with what that income, times the tuning record's awayEarningsRatio, earned over
// the absence (at most awayEarningsCapSeconds of it); the panel's button, bound to the action
// "AwayEarnings.Collect", adds the money and closes the panel.
// Only real absence is paid:
// - the rate is at most what the level in play can earn (its whole goal in kMinMeasuredSeconds);
// - a clock that went back since the record pays nothing, and the record's time never moves
//   backwards: while the game runs it advances with the time the game has run, whatever the clock;
// - while the panel is open the record keeps the absence offered ("AwaySeconds") and the time of
//   play, so quitting before collecting offers that absence again, never the time played.
// A pause of play (a hidden tab, a minimised window) is an absence too: the first frame back
// offers what it earned on the same rules, once, and the record then moves on from there.
class AwayEarnings : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Adds the money offered to the money held, with the usual HUD refresh, and closes the panel.
    void Collect();
    // Offers what an absence of `absenceSeconds` earns, on top of any offer still open, and opens
    // the panel when that pays anything. The start calls it with the time since the record; a
    // host calls it when the game comes back after being hidden for that long.
    void OfferAbsence(std::int64_t absenceSeconds);

    // The wall clock in seconds, for a test that turns it; set before the first frame.
    void SetWallClock(std::function<std::int64_t()> clock) { _wallClock = std::move(clock); }
    // The time the game has run, in seconds of a clock that never goes back (the process's
    // monotonic clock unless a test sets one); set before the first frame.
    void SetRunClock(std::function<double()> clock) { _runClock = std::move(clock); }

    // The money the open panel offers; 0 when nothing is offered.
    Amount offered() const { return _offered; }
    // Money per second of play over the measured window, or the saved rate until 30 s are measured.
    float incomePerSecond() const;
    // The most the level in play can earn per second: its goal over kMinMeasuredSeconds.
    double maxRatePerSecond() const;

    // What an absence of `absenceSeconds` pays at `ratePerSecond`: nothing up to a minute or past
    // a year (a clock that jumped), at most `capSeconds` of it, and at most the largest amount.
    static Amount Payment(double ratePerSecond, double ratio, double capSeconds, std::int64_t absenceSeconds);

    static constexpr std::int64_t kMinAbsenceSeconds = 60;
    static constexpr std::int64_t kMaxAbsenceSeconds = 366LL * 24 * 3600;
    // Income is measured per second of game time over this many seconds, and trusted from 30 on.
    static constexpr int kWindowSeconds = 300;
    static constexpr int kMinMeasuredSeconds = 30;
    // Game seconds between two writes of the record.
    static constexpr float kSaveEverySeconds = 5;

private:
    void Measure(float seconds);
    void SaveData();
    // False when there is no usable record; otherwise the saved rate, time and absence not collected.
    bool LoadData(float& rate, std::int64_t& savedAt, std::int64_t& awaySeconds) const;
    std::int64_t WallClockSeconds() const;
    double RunClockSeconds() const;
    // The time to record now: the wall clock, but never before the time the game has run since
    // the record it loaded.
    std::int64_t RecordTime() const;

    platform::Ref<Manager> _manager;
    platform::Ref<platform::SceneObject> _panel;
    platform::Ref<platform::Text> _amountText;
    platform::Ref<platform::Text> _timeText;

    std::function<std::int64_t()> _wallClock;
    std::function<double()> _runClock;
    Amount _offered = 0;
    std::int64_t _awaySeconds = 0;  // the absence the open offer pays for
    // The loaded record's time (or the clock at start, if later) and the game's run time then.
    std::int64_t _baseTime = 0;
    double _baseRunSeconds = 0;
    float _savedRate = 0;
    // Money earned in each of the last seconds of play, a ring; `_measured` of them are filled.
    std::array<double, kWindowSeconds> _perSecond{};
    int _current = 0;
    int _measured = 0;
    float _secondTime = 0;
    float _sinceSave = 0;
    Amount _lastTotal = 0;
    bool _loaded = false;
    // The wall clock when play was paused (the tab hidden, the window minimised); -1 while playing.
    std::int64_t _pausedAt = -1;
};
