#pragma once
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/economy/Amount.h"
#include "platform/core/Ref.h"

namespace platform {
class FieldVisitor;
}

// The game's tuning record: starting values of a new game, the goal and price multiplier of each
// level (both used cyclically), the three upgrade price curves and the unlock price lists. It
// computes every price and goal; only the level index and cycle it is told change at run time.
// Each completed pass through the level tables (a cycle) multiplies the goals and the price
// ratio, and with it every price and the starting bumper and ball numbers, by `cycleGrowth`.
// Loading checks the invariants the computations rely on (non-empty tables), so the lookups
// themselves check nothing. Levels reach it through a handle: the manager owns it.
class PlayerData : public platform::Tracked {
public:
    // Master Data
    Amount initMoney = 0;
    float initShotInterval = 3.0f;
    // Sane shot intervals, seconds: a shorter one fires every frame, a longer one as good as never.
    static constexpr float kMinShotInterval = 0.01f;
    static constexpr float kMaxShotInterval = 3600.0f;
    // Factor applied to the shot interval by each shot-speed purchase; 0.001 to 0.999.
    float shootSpeedDecreaseRatio = 0.9f;
    // Earnings while away: on a start after an absence of more than a minute the player is paid
    // this share of the recent income per second of absence, for at most this many seconds.
    // Either at 0 turns it off.
    float awayEarningsRatio = 1.0f;
    float awayEarningsCapSeconds = 7200.0f;
    // Base prices of the 1st, 2nd, 3rd ... nail and shooter unlock.
    std::vector<Amount> bumperBoxUnlockPriceList;
    std::vector<Amount> shooterUnlockPriceList;
    // What each completed cycle multiplies the goals and the price ratio by; 1 or more
    // (1: every cycle plays like the first).
    float cycleGrowth = 1;

    void Fields(platform::FieldVisitor& f);

    // Reads the record from a data file's JSON. Fields the file does not name keep their
    // defaults; a mistyped or unknown field, or a table left empty, is refused with an error
    // naming the file and the field.
    static std::unique_ptr<PlayerData> FromJson(const nlohmann::ordered_json& data, const std::string& file,
                                                std::string& error);
    // The record of a resource path under assets/ ("PlayerData"); null with `error` set on failure.
    static std::unique_ptr<PlayerData> Load(const std::string& resource, std::string& error);

    // Selects the level multiplier for initBumperNumber and the three upgrade prices, and the
    // cycle (completed passes through the levels, from 0) that the goals and ratios grow with.
    void SetLevelIndex(int index, int cycle = 0) {
        _levelIndex = index;
        _cycle = cycle < 0 ? 0 : cycle;
    }
    int levelIndex() const { return _levelIndex; }
    int cycle() const { return _cycle; }
    // Starting number of a bought bumper or of a template bumper in a new game.
    Amount initBumperNumber() const;

    // At the record's cycle; levelIndex must be 0 or more.
    Amount LevelGoalMoney(int levelIndex) const;
    Amount LevelPriceRatio(int levelIndex) const;
    // cycleGrowth to the power of the record's cycle.
    double CycleFactor() const;

    // Prices at an upgrade level (1 for the first purchase of a level), at the record's level index.
    // They stop at kSaturatedPrice instead of overflowing.
    Amount AddBumperPrice(int level) const;
    Amount BallNumberPrice(int level) const;
    Amount ShootSpeedPrice(int level) const;
    // The price of the unlock after `count` unlocks from one of the unlock lists: the list's entry
    // (its last once used up) times the level's ratio, stopping at kSaturatedPrice.
    Amount UnlockPrice(const std::vector<Amount>& list, int count, int levelIndex) const;

    // A price that reached the amount's limit: it is shown as such and never sold.
    static constexpr Amount kSaturatedPrice = kMaxAmount;
    static bool Saturated(Amount price) { return price >= kSaturatedPrice; }

private:
    Amount _initBumperNumber = 2;
    // Level Data
    std::vector<Amount> _goalMoney{10000, 40000, 160000, 640000, 2560000};
    std::vector<Amount> _priceRatio{1, 4, 16, 64, 256};
    // Add Bumper Price
    float _addBumperPriceA = 0;
    float _addBumperPriceB = 50.0f;
    float _addBumperPriceC = 0;
    // Ball Number Price
    float _ballNumberPriceA = 0;
    float _ballNumberPriceB = 50.0f;
    float _ballNumberPriceC = 0;
    // Shoot Speed Price
    float _shootSpeedPriceA = 0;
    float _shootSpeedPriceB = 50.0f;
    float _shootSpeedPriceC = 0;

    int _levelIndex = 0;
    int _cycle = 0;
};
