#pragma once
#include <array>
#include <cstdint>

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
// "AwayEarnings.Collect", adds the money and closes the panel. A clock that went back or jumped
// absurdly far earns nothing. Until the money is collected the record is not rewritten.
class AwayEarnings : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Adds the money offered to the money held, with the usual HUD refresh, and closes the panel.
    void Collect();

    // The money the open panel offers; 0 when nothing is offered.
    int offered() const { return _offered; }
    // Money per second of play over the measured window, or the saved rate until 30 s are measured.
    float incomePerSecond() const;

    // What an absence of `absenceSeconds` pays at `ratePerSecond`: nothing up to a minute or past
    // a year (a clock that jumped), at most `capSeconds` of it, and at most the largest 32-bit amount.
    static int Payment(double ratePerSecond, double ratio, double capSeconds, std::int64_t absenceSeconds);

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
    // False when there is no usable record; otherwise the saved rate and time.
    bool LoadData(float& rate, std::int64_t& savedAt) const;
    static std::int64_t WallClockSeconds();

    platform::Ref<Manager> _manager;
    platform::Ref<platform::SceneObject> _panel;
    platform::Ref<platform::Text> _amountText;
    platform::Ref<platform::Text> _timeText;

    int _offered = 0;
    float _savedRate = 0;
    // Money earned in each of the last seconds of play, a ring; `_measured` of them are filled.
    std::array<double, kWindowSeconds> _perSecond{};
    int _current = 0;
    int _measured = 0;
    float _secondTime = 0;
    float _sinceSave = 0;
    int _lastTotal = 0;
    bool _loaded = false;
};
