/*
 * Measures income while the game runs and turns the time between two runs into a money offer.
 * OnFirstFrame reads the last record and may open the panel; from then on OnFrame feeds Measure
 * and saves at intervals, and Collect pays the offer out. Income is derived from the growth of the
 * manager's earned total, held in a ring with one slot per second. A pending offer blocks saving,
 * so the rate and time it was computed from stay on disk.
 */
#include "game/economy/AwayEarnings.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <numeric>

#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/economy/PriceText.h"
#include "game/save/GameStore.h"
#include "game/save/RecordValue.h"
#include "game/save/SaveNames.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/ClickBindings.h"
#include "platform/ui/Text.h"

namespace {

const bool kRegistered = platform::BehaviourRegistry::Add<AwayEarnings>("AwayEarnings");
const bool kBound = platform::ClickBindings::Add("AwayEarnings.Collect", [](platform::SceneObject& o) {
    if (auto* a = o.GetBehaviour<AwayEarnings>()) a->Collect();
});

// "2 h 05 min", "12 min" for the time the player was away.
std::string Duration(std::int64_t seconds) {
    // Leftover seconds are dropped: 7500 s gives 125 minutes, shown as "2 h 05 min".
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60) return std::to_string(minutes) + " min";
    const std::int64_t rest = minutes % 60;
    return std::to_string(minutes / 60) + " h " + (rest < 10 ? "0" : "") + std::to_string(rest) + " min";
}

}  // namespace

void AwayEarnings::Fields(platform::FieldVisitor& f) {
    f("_manager", _manager);
    f("_panel", _panel);
    f("_amountText", _amountText);
    f("_timeText", _timeText);
}

int AwayEarnings::Payment(double ratePerSecond, double ratio, double capSeconds, std::int64_t absenceSeconds) {
    if (absenceSeconds <= kMinAbsenceSeconds || absenceSeconds > kMaxAbsenceSeconds) return 0;
    // Written as negated comparisons so that NaN is refused too.
    if (!(ratePerSecond > 0) || !(ratio > 0) || !(capSeconds > 0)) return 0;
    // With a rate of 2, a ratio of 0.5 and a cap of 7200 s, an absence of 10000 s pays 2 x 0.5 x
    // 7200 = 7200.
    const double paid = ratePerSecond * ratio * std::min(static_cast<double>(absenceSeconds), capSeconds);
    // Has to come before the cast, since converting a double beyond the int range is undefined.
    if (!(paid < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(std::floor(paid));
}

std::int64_t AwayEarnings::WallClockSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void AwayEarnings::OnFirstFrame() {
    if (_panel) _panel->SetActive(false);
    const Manager* manager = _manager.Get();
    // Starts from the restored total; otherwise the first Measure would count money of earlier
    // sessions as income of this second.
    if (manager) _lastTotal = manager->totalMoneyCount();
    float rate = 0;
    std::int64_t savedAt = 0;
    // Set ahead of the early returns, so that a first run without a record can still write one.
    _loaded = true;
    if (!manager || !LoadData(rate, savedAt)) return;
    // Kept even when no offer follows, because incomePerSecond falls back on it until enough
    // seconds are measured.
    _savedRate = rate;
    const PlayerData* data = manager->playerData();
    if (!data || data->awayEarningsRatio <= 0 || data->awayEarningsCapSeconds <= 0) return;
    const std::int64_t away = WallClockSeconds() - savedAt;
    if (away < 0 || away > kMaxAbsenceSeconds) {
        platform::Log::Warning(std::string("Save record \"") + SaveNames::kEarnings + "\" was written " +
                               (away < 0 ? "in the future" : "more than a year ago") +
                               ": the clock was changed, nothing is earned while away");
        return;
    }
    _offered = Payment(rate, data->awayEarningsRatio, data->awayEarningsCapSeconds, away);
    if (_offered <= 0) {
        _offered = 0;
        return;
    }
    if (_amountText) _amountText->SetText("+$" + PriceText(_offered));
    if (_timeText) _timeText->SetText("away for " + Duration(away));
    if (_panel) _panel->SetActive(true);
}

void AwayEarnings::OnFrame() {
    Measure(platform::Time::Delta());
    _sinceSave += platform::Time::Delta();
    if (_sinceSave >= kSaveEverySeconds) {
        _sinceSave = 0;
        SaveData();
    }
}

void AwayEarnings::Measure(float seconds) {
    const Manager* manager = _manager.Get();
    if (!manager) return;
    // The earned total only grows within a level; at a completion it starts again from 0.
    const int total = manager->totalMoneyCount();
    // From 900 to 950 counts as 50; from 900 to 30 means the total restarted, and the 30 counts.
    const int earned = total >= _lastTotal ? total - _lastTotal : total;
    _lastTotal = total;
    _perSecond[static_cast<size_t>(_current)] += earned;
    // A long frame can close several seconds: 0.4 s pending plus a 2 s frame advances two slots
    // and leaves 0.4. Clearing the slot entered drops what it held one lap ago.
    for (_secondTime += seconds; _secondTime >= 1; _secondTime -= 1) {
        _measured = std::min(_measured + 1, kWindowSeconds);
        _current = (_current + 1) % kWindowSeconds;
        _perSecond[static_cast<size_t>(_current)] = 0;
    }
}

float AwayEarnings::incomePerSecond() const {
    if (_measured < kMinMeasuredSeconds) return _savedRate;
    // The second in progress is left out: the ring holds `_measured` whole seconds besides it.
    const double sum = std::accumulate(_perSecond.begin(), _perSecond.end(), 0.0) - _perSecond[static_cast<size_t>(_current)];
    // The early return above guarantees a divisor of at least 30.
    return static_cast<float>(sum / _measured);
}

void AwayEarnings::Collect() {
    // This payment leaves the earned total alone, so Measure does not mistake it for income.
    if (_offered > 0)
        if (Manager* manager = _manager.Get()) manager->AddMoneyWhileAway(_offered);
    // Cleared before SaveData, which refuses to write while an offer is pending; the save then
    // stamps the present time, so the same absence is not paid again.
    _offered = 0;
    if (_panel) _panel->SetActive(false);
    SaveData();
}

// Before `_loaded` is set a save would replace the record that OnFirstFrame has yet to read.
void AwayEarnings::SaveData() {
    // An offer not yet collected keeps the record as it was, so the next start offers it again.
    if (_offered > 0 || !_loaded) return;
    platform::SaveStore* store = GameStore::Get();
    if (!store) return;
    store->OpenWrite(SaveNames::kEarnings)
        .Write(SaveNames::kRate, incomePerSecond())
        .Write(SaveNames::kSavedAt, WallClockSeconds())
        .Commit();
}

bool AwayEarnings::LoadData(float& rate, std::int64_t& savedAt) const {
    platform::SaveStore* store = GameStore::Get();
    auto reader = store ? store->OpenRead(SaveNames::kEarnings) : std::nullopt;
    if (!reader) return false;
    if (!RecordValue::Float(*reader, SaveNames::kRate, rate, 0, FLT_MAX, 0, true)) return false;
    if (reader->TryReadInRange(SaveNames::kSavedAt, savedAt, 0, INT64_MAX) != platform::SaveReader::Status::Ok) {
        RecordValue::Refuse(*reader, SaveNames::kSavedAt, "is not a time in seconds", "nothing earned while away");
        return false;
    }
    return true;
}
