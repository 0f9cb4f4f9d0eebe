/*
 * Checks how a tuning record is read from JSON and how prices, goals and ratios are worked out
 * from it. Parse hands a JSON object to PlayerData::FromJson and returns null with an error text
 * when the record is refused, while Record supplies the smallest valid object for a test to alter.
 * The price curves and the starting bumper number depend on the index last given to SetLevelIndex,
 * so tests set it before asking; goals and ratios take the index as an argument.
 */
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>

#include "game/economy/PlayerData.h"

using nlohmann::ordered_json;

namespace {

// A valid record: the two unlock lists are the only fields without a usable default.
ordered_json Record(ordered_json extra = ordered_json::object()) {
    // A braced list of pairs that each begin with a string becomes a JSON object, while {100}
    // becomes an array with one number.
    ordered_json j = {{"bumperBoxUnlockPriceList", {100}}, {"shooterUnlockPriceList", {500}}};
    // Overwrites a key that exists and appends one that does not. It cannot remove a key, so a
    // test for a missing field has to erase it afterwards.
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    return j;
}

std::unique_ptr<PlayerData> Parse(const ordered_json& j, std::string* errorOut = nullptr) {
    std::string error;
    auto record = PlayerData::FromJson(j, "tuning/Test.json", error);
    if (errorOut) *errorOut = error;
    return record;
}

}  // namespace

// Both default tables have five entries and each entry is four times the one before. Index 5 wraps
// to entry 0, so goal and ratio fall back to 10000 and 1. The starting bumper number is 2 times
// the ratio, for example 2 × 64 = 128 at index 3.
TEST(PlayerDataTest, DefaultLevelTablesRepeatCyclically) {
    auto data = Parse(Record());
    ASSERT_TRUE(data);
    const int goals[] = {10000, 40000, 160000, 640000, 2560000, 10000, 40000, 160000};
    const int ratios[] = {1, 4, 16, 64, 256, 1, 4, 16};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(data->LevelGoalMoney(i), goals[i]) << i;
        EXPECT_EQ(data->LevelPriceRatio(i), ratios[i]) << i;
    }
    const int starting[] = {2, 8, 32, 128, 512, 2};
    for (int i = 0; i < 6; ++i) {
        data->SetLevelIndex(i);
        EXPECT_EQ(data->initBumperNumber(), starting[i]) << i;
    }
    EXPECT_EQ(data->initMoney, 0);
    EXPECT_FLOAT_EQ(data->initShotInterval, 3.0f);
    EXPECT_FLOAT_EQ(data->shootSpeedDecreaseRatio, 0.9f);
}

TEST(PlayerDataTest, ShortRatioTableCyclesIndependentlyOfGoals) {
    auto data = Parse(Record({{"_priceRatio", {1, 3, 9}}}));
    ASSERT_TRUE(data);
    // Three ratios wrap at index 3, while the default goals still have five entries and give their
    // fourth one there. Each table has to use its own length.
    EXPECT_EQ(data->LevelPriceRatio(3), 1);
    EXPECT_EQ(data->LevelPriceRatio(4), 3);
    EXPECT_EQ(data->LevelGoalMoney(3), 640000);
    data->SetLevelIndex(3);
    EXPECT_EQ(data->BallNumberPrice(1), 50);
}

TEST(PlayerDataTest, DefaultCurvesAreFiftyPerLevelTimesRatio) {
    auto data = Parse(Record());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->AddBumperPrice(1), 50);
    EXPECT_EQ(data->BallNumberPrice(2), 100);
    EXPECT_EQ(data->ShootSpeedPrice(3), 150);
    data->SetLevelIndex(2);
    // 50 × 3 × 16 = 2400: the same level 3 costs sixteen times as much once the index has moved to
    // 2.
    EXPECT_EQ(data->ShootSpeedPrice(3), 2400);
    data->SetLevelIndex(4);
    EXPECT_EQ(data->AddBumperPrice(2), 100 * 256);
}

TEST(PlayerDataTest, BumperPriceMultipliesBeforeTruncatingTheOthersAfter) {
    auto data = Parse(Record({{"_addBumperPriceB", 50.5},
                              {"_ballNumberPriceB", 50.5},
                              {"_shootSpeedPriceB", 50.5}}));
    ASSERT_TRUE(data);
    // The bumper curve gives 50.5 × 4 = 202. The other two cut 50.5 to 50 first and then give 50 ×
    // 4 = 200, so sharing one formula among the three would change prices.
    data->SetLevelIndex(1);  // ratio 4
    EXPECT_EQ(data->AddBumperPrice(1), 202);
    EXPECT_EQ(data->BallNumberPrice(1), 200);
    EXPECT_EQ(data->ShootSpeedPrice(1), 200);
}

TEST(PlayerDataTest, CurveTruncatesTowardZeroAndUsesAllThreeCoefficients) {
    // 49.9 at level 1 truncates to 49; A·L² + B·L + C at level 3 = 2·9 + 10·3 + 0.5 = 48.5 → 48.
    auto data = Parse(Record({{"_addBumperPriceB", 49.9},
                              {"_ballNumberPriceA", 2.0},
                              {"_ballNumberPriceB", 10.0},
                              {"_ballNumberPriceC", 0.5}}));
    ASSERT_TRUE(data);
    // No index has been set, so the ratio is 1 and the order of multiplying and truncating makes
    // no difference here.
    EXPECT_EQ(data->AddBumperPrice(1), 49);
    EXPECT_EQ(data->BallNumberPrice(3), 48);
}

TEST(PlayerDataTest, FieldsMissingFromTheFileKeepTheirDefaults) {
    auto data = Parse(Record({{"initMoney", 300}, {"_goalMoney", {5}}}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->initMoney, 300);
    // A table given in the record replaces the default as a whole. With one entry, every index
    // wraps to it, so index 7 gives 5, while the ratios keep their five defaults.
    EXPECT_EQ(data->LevelGoalMoney(7), 5);
    EXPECT_EQ(data->LevelPriceRatio(1), 4);
    EXPECT_FLOAT_EQ(data->initShotInterval, 3.0f);
    EXPECT_EQ(data->bumperBoxUnlockPriceList, std::vector<int>{100});
}

// A refused record must yield no object at all, and the message has to name both the file and the
// field. Unknown fields are refused too, since a misspelt name would otherwise leave the default
// in force unnoticed.
TEST(PlayerDataTest, BadRecordsAreRefusedNamingFileAndField) {
    struct Case {
        const char* what;
        ordered_json json;
        const char* field;
    };
    ordered_json withoutNailList = Record();
    withoutNailList.erase("bumperBoxUnlockPriceList");
    const Case cases[] = {
        {"mistyped int", Record({{"initMoney", "lots"}}), "initMoney"},
        {"mistyped float", Record({{"initShotInterval", true}}), "initShotInterval"},
        {"mistyped array", Record({{"_priceRatio", {1, 2.5}}}), "_priceRatio"},
        {"unknown field", Record({{"startMoney", 10}}), "startMoney"},
        {"empty goal table", Record({{"_goalMoney", ordered_json::array()}}), "_goalMoney"},
        {"empty ratio table", Record({{"_priceRatio", ordered_json::array()}}), "_priceRatio"},
        {"empty shooter list", Record({{"shooterUnlockPriceList", ordered_json::array()}}), "shooterUnlockPriceList"},
        {"missing nail list", withoutNailList, "bumperBoxUnlockPriceList"},
        {"price beyond 32 bits", Record({{"shooterUnlockPriceList", {5000000000LL}}}), "shooterUnlockPriceList"},
        {"factor of one", Record({{"shootSpeedDecreaseRatio", 1.0}}), "shootSpeedDecreaseRatio"},
        {"factor of zero", Record({{"shootSpeedDecreaseRatio", 0.0}}), "shootSpeedDecreaseRatio"},
        {"interval of zero", Record({{"initShotInterval", 0.0}}), "initShotInterval"},
        {"interval of a day", Record({{"initShotInterval", 86400.0}}), "initShotInterval"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.json, &error)) << c.what;
        EXPECT_NE(error.find("tuning/Test.json"), std::string::npos) << c.what << ": " << error;
        // The field is searched for with its quotes, so a longer name that merely contains it does
        // not count.
        EXPECT_NE(error.find(std::string("\"") + c.field + "\""), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // A record that is not an object has no field to blame, so only the file name is expected in
    // the message.
    EXPECT_FALSE(Parse(ordered_json::array(), &error));
    EXPECT_NE(error.find("tuning/Test.json"), std::string::npos) << error;
}

TEST(PlayerDataTest, ShippedRecordLoadsWithItsUnlockLists) {
    std::string error;
    auto data = PlayerData::Load("PlayerData", error);
    ASSERT_TRUE(data) << error;
    EXPECT_FALSE(data->bumperBoxUnlockPriceList.empty());
    EXPECT_FALSE(data->shooterUnlockPriceList.empty());
    // Goals must rise over the first five levels. A table with fewer than five entries would wrap
    // back to its first goal within this range and fail.
    for (int level = 0; level < 4; ++level) EXPECT_LT(data->LevelGoalMoney(level), data->LevelGoalMoney(level + 1)) << level;

    EXPECT_FALSE(PlayerData::Load("NoSuchRecord", error));
    EXPECT_NE(error.find("NoSuchRecord"), std::string::npos) << error;
}

// Prices stop at the 32-bit limit instead of overflowing (a float past INT_MAX converted to int
// is undefined and came out as -2147483648): every curve, the unlock prices and the bumper number.
TEST(PlayerDataTest, PricesSaturateAtThe32BitLimit) {
    // Ratio 256 at index 0 lets some prices fit and others not; 100000000 at index 1 pushes even
    // level 1 past the limit, as 50 × 100000000 = 5000000000.
    auto data = Parse(Record({{"_priceRatio", {256, 100000000}},
                              {"_ballNumberPriceA", 1000.0},
                              {"bumperBoxUnlockPriceList", {100, 2000000000}}}));
    ASSERT_TRUE(data);
    struct Case {
        int levelIndex, level;
        int bumper, number, speed;
    };
    // In the first case the ball number costs (1000 × 4 + 50 × 2) × 256 = 1049600. In the last one
    // 50 × 100000 × 256 = 1280000000 still fits, while the quadratic term takes the ball number
    // price over the limit.
    const Case cases[] = {
        {0, 2, 25600, 1049600, 25600},
        {0, 2000000000, INT_MAX, INT_MAX, INT_MAX},
        {1, 1, INT_MAX, INT_MAX, INT_MAX},
        {0, 100000, 1280000000, INT_MAX, 1280000000},
    };
    for (const Case& c : cases) {
        data->SetLevelIndex(c.levelIndex);
        EXPECT_EQ(data->AddBumperPrice(c.level), c.bumper) << c.levelIndex << " " << c.level;
        EXPECT_EQ(data->BallNumberPrice(c.level), c.number) << c.levelIndex << " " << c.level;
        EXPECT_EQ(data->ShootSpeedPrice(c.level), c.speed) << c.levelIndex << " " << c.level;
    }
    EXPECT_TRUE(PlayerData::Saturated(data->AddBumperPrice(2000000000)));
    EXPECT_EQ(data->UnlockPrice(data->bumperBoxUnlockPriceList, 0, 0), 25600);
    // Position 5 is past the end, so the last entry holds, and 2000000000 × 256 saturates. In the
    // next check even the smaller entry gives 100 × 100000000, so a negative position saturates as
    // well.
    EXPECT_EQ(data->UnlockPrice(data->bumperBoxUnlockPriceList, 5, 0), INT_MAX);
    EXPECT_EQ(data->UnlockPrice(data->bumperBoxUnlockPriceList, -1, 1), INT_MAX);
    data->SetLevelIndex(1);
    // 2 × 100000000 stays below the limit, so the bumper number comes out exact.
    EXPECT_EQ(data->initBumperNumber(), 200000000);
}
