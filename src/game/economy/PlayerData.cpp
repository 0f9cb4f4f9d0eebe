/*
 * Loads the economy's tuning record from JSON, refuses values the formulas cannot work with, and
 * computes prices, goals and starting numbers from it. Load reads the resource and hands it to
 * FromJson, which fills a record through Fields and returns it only once the checks pass. The
 * upgrade prices and the starting bumper number use the level index stored by SetLevelIndex, so
 * that must be set before they are asked for; goals and unlock prices take the index as an
 * argument. Results too big for 32 bits stop at the limit, which the rest of the economy reads as
 * a price not for sale.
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
    // With the default bumper curve (A 0, B 50, C 0), level 3 gives 0 + (150 + 0) = 150.
    const float l = static_cast<float>(level);
    return c + (b * l + (a * l) * l);
}

constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();

// Callers multiply two 32-bit values in 64 bits first, so the product itself cannot overflow
// before it is clamped here.
std::int32_t Saturate(std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, kIntMin, kIntMax)); }

// Truncation toward zero that stops at the 32-bit limits; a value that is not a number (a curve
// of infinite terms) counts as past the top, so it is never sold.
std::int32_t Truncate(float v) {
    const double d = v;
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    // Comparing as double matters because 2147483647 has no exact float form, and casting an
    // out-of-range value to an integer is undefined.
    if (!(d < static_cast<double>(kIntMax))) return static_cast<std::int32_t>(kIntMax);
    if (d <= static_cast<double>(kIntMin)) return static_cast<std::int32_t>(kIntMin);
    return static_cast<std::int32_t>(d);
}

}  // namespace

// The names double as the keys of the data file, and FromJson repeats some of them in its
// messages. The level index is left out because it is run-time state.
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
}

std::unique_ptr<PlayerData> PlayerData::FromJson(const nlohmann::ordered_json& data, const std::string& file,
                                                 std::string& error) {
    auto record = std::make_unique<PlayerData>();
    if (!platform::ReadRecord(data, *record, file, error)) return nullptr;

    const std::pair<const char*, const std::vector<std::int32_t>*> tables[] = {
        {"_goalMoney", &record->_goalMoney},
        {"_priceRatio", &record->_priceRatio},
        {"bumperBoxUnlockPriceList", &record->bumperBoxUnlockPriceList},
        {"shooterUnlockPriceList", &record->shooterUnlockPriceList},
    };
    // An empty table would make the lookups take a remainder by zero, and would make `size() - 1`
    // wrap round in UnlockPrice.
    for (const auto& [name, table] : tables)
        if (table->empty()) {
            error = file + ": field \"" + name + "\": needs at least one element";
            return nullptr;
        }
    // Written as a negated range test so that NaN is refused too.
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
    // The path found here only names the file in error messages; the data is already loaded.
    auto found = platform::Resources::Find(resource, {".json"});
    const std::string file = found ? found->string() : resource + ".json";
    return FromJson(*json, file, error);
}

int PlayerData::initBumperNumber() const {
    return Saturate(static_cast<std::int64_t>(_initBumperNumber) * LevelPriceRatio(_levelIndex));
}

int PlayerData::LevelGoalMoney(int levelIndex) const {
    // The index wraps round the table: with five goals, index 7 reads entry 2. A negative index
    // would turn into a huge unsigned one and pick an unrelated entry.
    return _goalMoney[static_cast<size_t>(levelIndex) % _goalMoney.size()];
}

int PlayerData::LevelPriceRatio(int levelIndex) const {
    return _priceRatio[static_cast<size_t>(levelIndex) % _priceRatio.size()];
}

// The bumper price multiplies before truncating; the other two truncate before multiplying.
// Every step stops at the 32-bit limit instead of overflowing.
int PlayerData::AddBumperPrice(int level) const {
    const float ratio = static_cast<float>(LevelPriceRatio(_levelIndex));
    // With a curve value of 2.5 and a ratio of 4 this gives 10, while truncating first, as the
    // other two prices do, would give 8.
    return Truncate(Curve(_addBumperPriceA, _addBumperPriceB, _addBumperPriceC, level) * ratio);
}

int PlayerData::BallNumberPrice(int level) const {
    return Saturate(static_cast<std::int64_t>(Truncate(Curve(_ballNumberPriceA, _ballNumberPriceB, _ballNumberPriceC, level))) *
                    LevelPriceRatio(_levelIndex));
}

int PlayerData::ShootSpeedPrice(int level) const {
    return Saturate(static_cast<std::int64_t>(Truncate(Curve(_shootSpeedPriceA, _shootSpeedPriceB, _shootSpeedPriceC, level))) *
                    LevelPriceRatio(_levelIndex));
}

int PlayerData::UnlockPrice(const std::vector<std::int32_t>& list, int count, int levelIndex) const {
    // Counts past the end stay on the last entry: in a list of 100, 200, 300, count 5 reads 300,
    // and a ratio of 4 makes the price 1200.
    const size_t i = count <= 0 ? 0 : std::min(static_cast<size_t>(count), list.size() - 1);
    return Saturate(static_cast<std::int64_t>(list[i]) * LevelPriceRatio(levelIndex));
}
