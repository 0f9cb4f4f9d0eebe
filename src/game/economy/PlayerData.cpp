/*
 * Loads the tuning record and works out every goal, price and starting number from it. Load
 * fetches the JSON, and FromJson fills a record through Fields and returns it only once its tables
 * and ranges pass the checks. The price methods then multiply a base value by LevelPriceRatio,
 * which already contains the cycle's growth. The upgrade prices and the starting bumper number use
 * the stored level index, while goals and unlock prices take theirs as an argument; all of them
 * use the stored cycle, so SetLevelIndex has to come before any lookup.
 */
#include "game/economy/PlayerData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/FieldVisitor.h"
#include "platform/core/JsonFieldReader.h"
#include "platform/resources/Resources.h"

namespace {

// The curve C + (B·L + (A·L)·L) in single precision, in the order the designers' tables use.
float Curve(float a, float b, float c, int level) {
    const float l = static_cast<float>(level);
    // With A 0, B 50 and C 0, level 3 costs 0 + (150 + 0) = 150. Regrouping the terms can change
    // the last bit and so the truncated price.
    return c + (b * l + (a * l) * l);
}

// Integer amounts grown by a real factor (the cycle's), truncated toward zero and held at the top.
Amount Grown(Amount value, double factor) {
    // Skips the trip through double, which holds integers exactly only up to 2^53; the first cycle
    // therefore keeps the table's values to the last digit.
    if (factor == 1) return value;
    return SaturatingTruncate(static_cast<double>(value) * factor);
}

}  // namespace

// These strings are the keys FromJson accepts. A renamed one makes data files that still use the
// old key fail as having an unknown field.
void PlayerData::Fields(platform::FieldVisitor& f) {
    f("initMoney", initMoney);
    f("_initBumperNumber", _initBumperNumber);
    f("initShotInterval", initShotInterval);
    f("_goalMoney", _goalMoney);
    f("_priceRatio", _priceRatio);
    f("_addBumperPriceA", _addBumperPriceA);
    f("_addBumperPriceB", _addBumperPriceB);
    f("_addBumperPriceC", _addBumperPriceC);
    f("_ballNumberPriceA", _ballNumberPriceA);
    f("_ballNumberPriceB", _ballNumberPriceB);
    f("_ballNumberPriceC", _ballNumberPriceC);
    f("_shootSpeedPriceA", _shootSpeedPriceA);
    f("_shootSpeedPriceB", _shootSpeedPriceB);
    f("_shootSpeedPriceC", _shootSpeedPriceC);
    f("shootSpeedDecreaseRatio", shootSpeedDecreaseRatio);
    f("awayEarningsRatio", awayEarningsRatio);
    f("awayEarningsCapSeconds", awayEarningsCapSeconds);
    f("bumperBoxUnlockPriceList", bumperBoxUnlockPriceList);
    f("shooterUnlockPriceList", shooterUnlockPriceList);
    f("cycleGrowth", cycleGrowth);
}

std::unique_ptr<PlayerData> PlayerData::FromJson(const nlohmann::ordered_json& data, const std::string& file,
                                                 std::string& error) {
    auto record = std::make_unique<PlayerData>();
    if (!platform::ReadRecord(data, *record, file, error)) return nullptr;

    // The goal and ratio lookups take the index modulo the table size and UnlockPrice subtracts 1
    // from it, so an empty table would divide by zero or wrap around.
    const std::pair<const char*, const std::vector<Amount>*> tables[] = {
        {"_goalMoney", &record->_goalMoney},
        {"_priceRatio", &record->_priceRatio},
        {"bumperBoxUnlockPriceList", &record->bumperBoxUnlockPriceList},
        {"shooterUnlockPriceList", &record->shooterUnlockPriceList},
    };
    for (const auto& [name, table] : tables)
        if (table->empty()) {
            error = file + ": field \"" + name + "\": needs at least one element";
            return nullptr;
        }
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(record->initShotInterval >= kMinShotInterval && record->initShotInterval <= kMaxShotInterval)) {
        error = file + ": field \"initShotInterval\": must lie between 0.01 and 3600 seconds";
        return nullptr;
    }
    const std::pair<const char*, float> away[] = {{"awayEarningsRatio", record->awayEarningsRatio},
                                                  {"awayEarningsCapSeconds", record->awayEarningsCapSeconds}};
    for (const auto& [name, value] : away)
        if (!(value >= 0 && std::isfinite(value))) {
            error = file + ": field \"" + name + "\": must be 0 (off) or more";
            return nullptr;
        }
    // A growth below 1 would make goals and prices shrink from cycle to cycle.
    if (!(record->cycleGrowth >= 1 && std::isfinite(record->cycleGrowth))) {
        error = file + ": field \"cycleGrowth\": must be 1 or more";
        return nullptr;
    }
    // The editor's range for the factor; outside it a purchase would stop or reverse the speed-up.
    if (!(record->shootSpeedDecreaseRatio >= 0.001f && record->shootSpeedDecreaseRatio <= 0.999f)) {
        error = file + ": field \"shootSpeedDecreaseRatio\": must lie between 0.001 and 0.999";
        return nullptr;
    }
    return record;
}

std::unique_ptr<PlayerData> PlayerData::Load(const std::string& resource, std::string& error) {
    auto json = platform::Resources::LoadJson(resource, &error);
    if (!json) return nullptr;
    // The path is looked up only to name the file in FromJson's errors; the data is already read.
    auto found = platform::Resources::Find(resource, {".json"});
    const std::string file = found ? found->string() : resource + ".json";
    return FromJson(*json, file, error);
}

Amount PlayerData::initBumperNumber() const {
    return SaturatingMul(_initBumperNumber, LevelPriceRatio(_levelIndex));
}

// Cycle 0 gives exactly 1, which Grown passes through unchanged; a growth of 1.5 in cycle 2 gives
// 2.25.
double PlayerData::CycleFactor() const { return std::pow(static_cast<double>(cycleGrowth), _cycle); }

Amount PlayerData::LevelGoalMoney(int levelIndex) const {
    // With the five default goals, index 6 wraps to entry 1, which is 40000 before growth. A
    // negative index would turn into a huge unsigned value and pick an arbitrary entry.
    return Grown(_goalMoney[static_cast<size_t>(levelIndex) % _goalMoney.size()], CycleFactor());
}

Amount PlayerData::LevelPriceRatio(int levelIndex) const {
    return Grown(_priceRatio[static_cast<size_t>(levelIndex) % _priceRatio.size()], CycleFactor());
}

// The bumper price multiplies before truncating; the other two truncate before multiplying.
// Every step stops at the amount's limit instead of overflowing.
Amount PlayerData::AddBumperPrice(int level) const {
    const float ratio = static_cast<float>(LevelPriceRatio(_levelIndex));
    return SaturatingTruncate(Curve(_addBumperPriceA, _addBumperPriceB, _addBumperPriceC, level) * ratio);
}

Amount PlayerData::BallNumberPrice(int level) const {
    // A curve value of 10.5 at ratio 4 costs 10 × 4 = 40 here, but 42 in AddBumperPrice.
    return SaturatingMul(SaturatingTruncate(Curve(_ballNumberPriceA, _ballNumberPriceB, _ballNumberPriceC, level)),
                         LevelPriceRatio(_levelIndex));
}

Amount PlayerData::ShootSpeedPrice(int level) const {
    return SaturatingMul(SaturatingTruncate(Curve(_shootSpeedPriceA, _shootSpeedPriceB, _shootSpeedPriceC, level)),
                         LevelPriceRatio(_levelIndex));
}

Amount PlayerData::UnlockPrice(const std::vector<Amount>& list, int count, int levelIndex) const {
    // In a list of three, counts 0, 1 and 2 pick their own entries and 5 picks the third; a
    // negative count picks the first.
    const size_t i = count <= 0 ? 0 : std::min(static_cast<size_t>(count), list.size() - 1);
    return SaturatingMul(list[i], LevelPriceRatio(levelIndex));
}
