/*
 * Pays the player for time spent away, from a saved or measured income rate. The first frame reads
 * the record and may offer the absence since it was written; later frames time each loss of focus,
 * measure income and save at intervals. Both kinds of absence meet in OfferAbsence, which prices
 * them and opens the panel, and Collect pays out and clears the offer. An offer lives as seconds
 * away, not as money, both in memory between absences and in the record.
 */
#include "game/economy/AwayEarnings.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <numeric>

#include "game/GameEvents.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/economy/PriceText.h"
#include "game/save/GameStore.h"
#include "game/save/RecordValue.h"
#include "game/save/SaveNames.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/EventBus.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/ClickBindings.h"
#include "platform/ui/Text.h"

namespace {

const bool kRegistered = platform::BehaviourRegistry::Add<AwayEarnings>("AwayEarnings");
const bool kBound = platform::ClickBindings::Add("AwayEarnings.Collect", [](platform::SceneObject& o) {
    if (auto* a = o.GetBehaviour<AwayEarnings>()) a->Collect();
});

// "2 h 05 min", "12 min" for the time the player was away.
std::string Duration(std::int64_t seconds) {
    // Rounds down to whole minutes: 7500 s is 125 min, shown as "2 h 05 min", and 45 s shows "0
    // min".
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

Amount AwayEarnings::Payment(double ratePerSecond, double ratio, double capSeconds, std::int64_t absenceSeconds) {
    if (absenceSeconds <= kMinAbsenceSeconds || absenceSeconds > kMaxAbsenceSeconds) return 0;
    // Written as negated comparisons so that a not-a-number input also pays nothing.
    if (!(ratePerSecond > 0) || !(ratio > 0) || !(capSeconds > 0)) return 0;
    // The cap limits the time, not the money: at 2.5 per second, ratio 0.5 and a cap of 7200 s, an
    // accepted absence of 10000 s pays 2.5 x 0.5 x 7200 = 9000.
    const double paid = ratePerSecond * ratio * std::min(static_cast<double>(absenceSeconds), capSeconds);
    return SaturatingTruncate(std::floor(paid));
}

std::int64_t AwayEarnings::WallClockSeconds() const {
    if (_wallClock) return _wallClock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A steady clock does not follow changes to the system time. Its zero point is arbitrary, so only
// differences between two readings mean anything.
double AwayEarnings::RunClockSeconds() const {
    if (_runClock) return _runClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The time never falls behind the start time plus the time run since. With a start at 1000, 60 s
// of play and the clock set back to 500, the record gets 1060; storing 500 would make the next
// absence look longer than it was.
std::int64_t AwayEarnings::RecordTime() const {
    const double ran = RunClockSeconds() - _baseRunSeconds;
    return std::max(WallClockSeconds(), _baseTime + static_cast<std::int64_t>(ran));
}

double AwayEarnings::maxRatePerSecond() const {
    const Manager* manager = _manager.Get();
    const PlayerData* data = manager ? manager->playerData() : nullptr;
    if (!data) return 0;
    // The ceiling is the level's whole goal earned within the shortest time that counts as a
    // measurement. Without player data it is 0, which also brings any offer to 0.
    return static_cast<double>(data->LevelGoalMoney(manager->levelIndex())) / kMinMeasuredSeconds;
}

void AwayEarnings::OnFirstFrame() {
    if (_panel) _panel->SetActive(false);
    const Manager* manager = _manager.Get();
    if (manager) _lastTotal = manager->totalMoneyCount();
    // Both clocks are read together, because RecordTime adds the run time since this moment to
    // this wall time.
    _baseTime = WallClockSeconds();
    _baseRunSeconds = RunClockSeconds();
    // Set before the load, so that saving works even when there is no usable record yet.
    _loaded = true;
    float rate = 0;
    std::int64_t savedAt = 0, awaySeconds = 0;
    if (!manager || !LoadData(rate, savedAt, awaySeconds)) return;
    // Must precede OfferAbsence: nothing has been measured yet, so incomePerSecond falls back on
    // this rate.
    _savedRate = rate;
    // The record's time stands even when the clock is now behind it, unless it lies absurdly far
    // ahead (more than a year), which no clock set back by a player explains.
    if (savedAt - _baseTime <= kMaxAbsenceSeconds) _baseTime = std::max(_baseTime, savedAt);
    const PlayerData* data = manager->playerData();
    if (!data || data->awayEarningsRatio <= 0 || data->awayEarningsCapSeconds <= 0) return;  // turned off
    // Uses the wall clock and not _baseTime, which may just have been raised to savedAt and would
    // hide a clock that is behind the record.
    const std::int64_t away = WallClockSeconds() - savedAt;
    if (away < 0 || away > kMaxAbsenceSeconds) {
        platform::Log::Warning(std::string("Save record \"") + SaveNames::kEarnings + "\" was written " +
                               (away < 0 ? "in the future" : "more than a year ago") +
                               ": the clock was changed, nothing is earned while away");
        // Only the doubtful interval is dropped; an offer left uncollected in the record is still
        // made.
        OfferAbsence(awaySeconds);
        return;
    }
    OfferAbsence(away + awaySeconds);
}

void AwayEarnings::OfferAbsence(std::int64_t absenceSeconds) {
    const Manager* manager = _manager.Get();
    const PlayerData* data = manager ? manager->playerData() : nullptr;
    if (!data || absenceSeconds <= 0) return;
    // A new absence joins the uncollected one and the sum is priced afresh, so the cap applies
    // once: 600 s waiting plus 300 s more becomes one offer for 900 s. The sum is held at the
    // longest absence Payment accepts.
    const std::int64_t away = std::min(_awaySeconds + absenceSeconds, kMaxAbsenceSeconds);
    const double rate = std::min<double>(incomePerSecond(), maxRatePerSecond());
    const Amount offered = Payment(rate, data->awayEarningsRatio, data->awayEarningsCapSeconds, away);
    // An absence that pays nothing leaves _awaySeconds alone, so short ones do not add up to an
    // offer.
    if (offered <= 0) return;
    _awaySeconds = away;
    _offered = offered;
    if (_amountText) _amountText->SetText("+$" + PriceText(_offered));
    if (_timeText) _timeText->SetText("away for " + Duration(away));
    if (_panel) _panel->SetActive(true);
}

void AwayEarnings::OnFrame() {
    if (!platform::Input::Focused()) {
        // A negative _pausedAt means focus is held, so only the first frame without focus stores
        // the time.
        if (_pausedAt < 0) _pausedAt = WallClockSeconds();
    } else if (_pausedAt >= 0) {
        const std::int64_t away = WallClockSeconds() - _pausedAt;
        _pausedAt = -1;
        // If the clock was set back meanwhile, the difference is negative and OfferAbsence ignores
        // it.
        OfferAbsence(away);
    }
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
    const Amount total = manager->totalMoneyCount();
    // From 100 to 130 counts 30; a fall from 130 to 20 means a fresh start, and the 20 counts.
    const Amount earned = total >= _lastTotal ? total - _lastTotal : total;
    _lastTotal = total;
    _perSecond[static_cast<size_t>(_current)] += static_cast<double>(earned);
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
    return static_cast<float>(sum / _measured);
}

void AwayEarnings::Collect() {
    if (_offered > 0)
        if (Manager* manager = _manager.Get()) {
            manager->AddMoneyWhileAway(_offered);
            platform::EventBus::Raise(GameEvents::kAwayCollected);
        }
    // Cleared before SaveData, so the record carries no absence and the next start cannot offer
    // the same one again.
    _offered = 0;
    _awaySeconds = 0;
    if (_panel) _panel->SetActive(false);
    SaveData();
}

void AwayEarnings::SaveData() {
    // Until the first frame has read the old record, a save would overwrite it and lose the
    // absence it describes.
    if (!_loaded) return;
    platform::SaveStore* store = GameStore::Get();
    if (!store) return;
    // An offer not yet collected is kept as the absence it pays for, so the next start offers it
    // again; the time is the time of play, which is never paid.
    store->OpenWrite(SaveNames::kEarnings)
        .Write(SaveNames::kRate, incomePerSecond())
        .Write(SaveNames::kSavedAt, RecordTime())
        .Write(SaveNames::kAwaySeconds, _offered > 0 ? _awaySeconds : std::int64_t{0})
        .Commit();
}

bool AwayEarnings::LoadData(float& rate, std::int64_t& savedAt, std::int64_t& awaySeconds) const {
    platform::SaveStore* store = GameStore::Get();
    auto reader = store ? store->OpenRead(SaveNames::kEarnings) : std::nullopt;
    if (!reader) return false;
    if (!RecordValue::Float(*reader, SaveNames::kRate, rate, 0, FLT_MAX, 0, true)) return false;
    // A rate past what the level can earn is not the player's: it pays as much as the level can.
    const double most = maxRatePerSecond();
    if (rate > most) {
        RecordValue::Refuse(*reader, SaveNames::kRate,
                            "holds " + reader->Raw(SaveNames::kRate) + ", more than the level can earn per second",
                            RecordValue::Text(static_cast<float>(most)));
        rate = static_cast<float>(most);
    }
    // Without a valid time the whole load fails, so the caller drops the rate and any uncollected
    // absence too.
    if (reader->TryReadInRange(SaveNames::kSavedAt, savedAt, 0, INT64_MAX) != platform::SaveReader::Status::Ok) {
        RecordValue::Refuse(*reader, SaveNames::kSavedAt, "is not a time in seconds", "nothing earned while away");
        return false;
    }
    const auto away = reader->TryReadInRange(SaveNames::kAwaySeconds, awaySeconds, 0, kMaxAbsenceSeconds);
    if (away != platform::SaveReader::Status::Ok) {
        // A record lacking this key is accepted silently as 0 s; only a bad value is reported.
        if (away != platform::SaveReader::Status::Missing)
            RecordValue::Refuse(*reader, SaveNames::kAwaySeconds, "is not a time in seconds", "0");
        awaySeconds = 0;
    }
    return true;
}
