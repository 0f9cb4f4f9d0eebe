/*
 * Checks how a JSON tuning record becomes a PlayerData and how goals, prices and the starting
 * bumper number follow from it. Tests build a small record, override a few fields, parse it and
 * compare the results with amounts worked out by hand. The level index set last stays in the
 * object and feeds the price curves and the bumper number, while goals and ratios take their table
 * index as an argument. A refused record gives a null pointer and an error text. The shipped
 * record is read by name through Load.
 */
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>

#include "game/economy/PlayerData.h"

using nlohmann::ordered_json;

namespace {

// A valid record: the two unlock lists are the only fields without a usable default.
ordered_json Record(ordered_json extra = ordered_json::object()) {
    // Braces around a single number make a JSON array here, so each list holds one price.
    ordered_json j = {{"bumperBoxUnlockPriceList", {100}}, {"shooterUnlockPriceList", {500}}};
    // Assigning by key replaces a default as well as adding a field, so a case can swap in an
    // empty or mistyped unlock list.
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    return j;
}

// Returns null when the record is refused. The error text is copied out on success too, so a
// string passed in is overwritten either way.
std::unique_ptr<PlayerData> Parse(const ordered_json& j, std::string* errorOut = nullptr) {
    std::string error;
    auto record = PlayerData::FromJson(j, "tuning/Test.json", error);
    if (errorOut) *errorOut = error;
    return record;
}

}  // namespace

// The default tables have five entries, so index 5 reads entry 0 again and index 7 reads entry 2.
// The starting bumper number is twice the current level's ratio: 2 × 64 = 128 at index 3.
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
        // initBumperNumber takes no index, so the level has to be set before each read.
        data->SetLevelIndex(i);
        EXPECT_EQ(data->initBumperNumber(), starting[i]) << i;
    }
    EXPECT_EQ(data->initMoney, 0);
    EXPECT_FLOAT_EQ(data->initShotInterval, 3.0f);
    EXPECT_FLOAT_EQ(data->shootSpeedDecreaseRatio, 0.9f);
}

// Each table wraps at its own length. With three ratios, index 3 wraps to ratio 1, while the five
// default goals still give their fourth entry, 640000. The price then follows the wrapped ratio:
// 50 × 1 = 50.
TEST(PlayerDataTest, ShortRatioTableCyclesIndependentlyOfGoals) {
    auto data = Parse(Record({{"_priceRatio", {1, 3, 9}}}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->LevelPriceRatio(3), 1);
    EXPECT_EQ(data->LevelPriceRatio(4), 3);
    EXPECT_EQ(data->LevelGoalMoney(3), 640000);
    data->SetLevelIndex(3);
    EXPECT_EQ(data->BallNumberPrice(1), 50);
}

// With the default coefficients a price is 50 × upgrade level × the ratio of the current level
// index. Upgrade level 3 at index 2 costs 150 × 16 = 2400.
TEST(PlayerDataTest, DefaultCurvesAreFiftyPerLevelTimesRatio) {
    auto data = Parse(Record());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->AddBumperPrice(1), 50);
    EXPECT_EQ(data->BallNumberPrice(2), 100);
    EXPECT_EQ(data->ShootSpeedPrice(3), 150);
    data->SetLevelIndex(2);
    EXPECT_EQ(data->ShootSpeedPrice(3), 2400);
    data->SetLevelIndex(4);
    EXPECT_EQ(data->AddBumperPrice(2), 100 * 256);
}

// The order of truncation shows only with a fractional curve value. For bumpers 50.5 × 4 = 202 is
// truncated last; for the other two 50.5 becomes 50 first, and 50 × 4 = 200. Sharing one formula
// between the three would change prices.
TEST(PlayerDataTest, BumperPriceMultipliesBeforeTruncatingTheOthersAfter) {
    auto data = Parse(Record({{"_addBumperPriceB", 50.5},
                              {"_ballNumberPriceB", 50.5},
                              {"_shootSpeedPriceB", 50.5}}));
    ASSERT_TRUE(data);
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
    // No level is set, so the ratio is 1 and the results show the truncated curve alone.
    ASSERT_TRUE(data);
    EXPECT_EQ(data->AddBumperPrice(1), 49);
    EXPECT_EQ(data->BallNumberPrice(3), 48);
}

TEST(PlayerDataTest, FieldsMissingFromTheFileKeepTheirDefaults) {
    auto data = Parse(Record({{"initMoney", 300}, {"_goalMoney", {5}}}));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->initMoney, 300);
    // A one-entry table serves every index: 7 modulo 1 is 0. The ratio table was not in the record
    // and keeps its five defaults.
    EXPECT_EQ(data->LevelGoalMoney(7), 5);
    EXPECT_EQ(data->LevelPriceRatio(1), 4);
    EXPECT_FLOAT_EQ(data->initShotInterval, 3.0f);
    EXPECT_EQ(data->bumperBoxUnlockPriceList, std::vector<Amount>{100});
    EXPECT_FLOAT_EQ(data->cycleGrowth, 1.0f);
}

// Each case breaks one rule in an otherwise valid record, so the refusal and the field named in
// the error can come only from that rule.
TEST(PlayerDataTest, BadRecordsAreRefusedNamingFileAndField) {
    struct Case {
        const char* what;
        ordered_json json;
        const char* field;
    };
    // Record always supplies both unlock lists, so a missing one has to be erased afterwards.
    ordered_json withoutNailList = Record();
    withoutNailList.erase("bumperBoxUnlockPriceList");
    // Two numeric cases are subtle. 10000000000000000000 fits an unsigned 64-bit integer but not a
    // signed one, and 1.5e12 is a whole number in value yet stored as a JSON float, which an
    // integer table refuses.
    const Case cases[] = {
        {"mistyped int", Record({{"initMoney", "lots"}}), "initMoney"},
        {"mistyped float", Record({{"initShotInterval", true}}), "initShotInterval"},
        {"mistyped array", Record({{"_priceRatio", {1, 2.5}}}), "_priceRatio"},
        {"unknown field", Record({{"startMoney", 10}}), "startMoney"},
        {"empty goal table", Record({{"_goalMoney", ordered_json::array()}}), "_goalMoney"},
        {"empty ratio table", Record({{"_priceRatio", ordered_json::array()}}), "_priceRatio"},
        {"empty shooter list", Record({{"shooterUnlockPriceList", ordered_json::array()}}), "shooterUnlockPriceList"},
        {"missing nail list", withoutNailList, "bumperBoxUnlockPriceList"},
        {"price beyond 64 bits", Record({{"shooterUnlockPriceList", {10000000000000000000ULL}}}), "shooterUnlockPriceList"},
        {"goal not an integer", Record({{"_goalMoney", {1.5e12}}}), "_goalMoney"},
        {"shrinking cycles", Record({{"cycleGrowth", 0.5}}), "cycleGrowth"},
        {"mistyped growth", Record({{"cycleGrowth", "x"}}), "cycleGrowth"},
        {"factor of one", Record({{"shootSpeedDecreaseRatio", 1.0}}), "shootSpeedDecreaseRatio"},
        {"factor of zero", Record({{"shootSpeedDecreaseRatio", 0.0}}), "shootSpeedDecreaseRatio"},
        {"interval of zero", Record({{"initShotInterval", 0.0}}), "initShotInterval"},
        {"interval of a day", Record({{"initShotInterval", 86400.0}}), "initShotInterval"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.json, &error)) << c.what;
        EXPECT_NE(error.find("tuning/Test.json"), std::string::npos) << c.what << ": " << error;
        // The quotes are part of the search, so the error must give the complete field name and
        // not just a longer word containing it.
        EXPECT_NE(error.find(std::string("\"") + c.field + "\""), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    // A root that is not an object has no field to blame, so only the file name is expected.
    EXPECT_FALSE(Parse(ordered_json::array(), &error));
    EXPECT_NE(error.find("tuning/Test.json"), std::string::npos) << error;
}

TEST(PlayerDataTest, ShippedRecordLoadsWithItsUnlockLists) {
    std::string error;
    auto data = PlayerData::Load("PlayerData", error);
    ASSERT_TRUE(data) << error;
    EXPECT_FALSE(data->bumperBoxUnlockPriceList.empty());
    EXPECT_FALSE(data->shooterUnlockPriceList.empty());
    // Goals must rise strictly over the first five levels; two equal neighbours would fail as
    // well.
    for (int level = 0; level < 4; ++level) EXPECT_LT(data->LevelGoalMoney(level), data->LevelGoalMoney(level + 1)) << level;

    EXPECT_FALSE(PlayerData::Load("NoSuchRecord", error));
    EXPECT_NE(error.find("NoSuchRecord"), std::string::npos) << error;
}

// Prices are 64-bit and stop at the amount's limit instead of overflowing (a float past the
// limit converted to an integer is undefined): every curve, the unlock prices and the bumper number.
TEST(PlayerDataTest, PricesPassThe32BitLimitAndSaturateAtTheAmountsLimit) {
    // The three ratios put the results in different ranges: small, past 32 bits, and so large that
    // doubling the ratio already passes the limit. Only the ball number curve gets a quadratic
    // term, so at level 2 it gives (4000 + 100) × 256 = 1049600 while the others give 25600.
    auto data = Parse(Record({{"_priceRatio", {256, 100000000, 5000000000000000000LL}},
                              {"_ballNumberPriceA", 1000.0},
                              {"bumperBoxUnlockPriceList", {100, 2000000000}}}));
    ASSERT_TRUE(data);
    struct Case {
        int levelIndex, level;
        Amount bumper, number, speed;
    };
    const Case cases[] = {
        {0, 2, 25600, 1049600, 25600},
        // Past 32 bits; the curves are single precision, as the designers' tables are.
        {1, 1, 5000000000LL, 105000000000LL, 5000000000LL},
        {0, 100000, 1280000000, 2560001298137088LL, 1280000000},
        {0, 2000000000, 25599999475712LL, kMaxAmount, 25599999475712LL},
        {2, 3, kMaxAmount, kMaxAmount, kMaxAmount},
    };
    // Expected values carry float rounding. At level 2000000000 the curve is 50 × 2000000000 =
    // 100000000000, whose nearest float is 99999997952, and times 256 that is 25599999475712.
    for (const Case& c : cases) {
        data->SetLevelIndex(c.levelIndex);
        EXPECT_EQ(data->AddBumperPrice(c.level), c.bumper) << c.levelIndex << " " << c.level;
        EXPECT_EQ(data->BallNumberPrice(c.level), c.number) << c.levelIndex << " " << c.level;
        EXPECT_EQ(data->ShootSpeedPrice(c.level), c.speed) << c.levelIndex << " " << c.level;
    }
    // The loop leaves level index 2 selected, so this price is multiplied by the largest ratio and
    // reaches the limit.
    EXPECT_TRUE(PlayerData::Saturated(data->AddBumperPrice(2000000000)));
    EXPECT_FALSE(PlayerData::Saturated(INT_MAX));
    // The last argument picks the ratio directly, whatever level is current: 100 × 256 = 25600
    // although index 2 is selected. A list position past the end reads the last price here, and -1
    // reads the first, giving 100 × 100000000.
    EXPECT_EQ(data->UnlockPrice(data->bumperBoxUnlockPriceList, 0, 0), 25600);
    EXPECT_EQ(data->UnlockPrice(data->bumperBoxUnlockPriceList, 5, 0), 512000000000LL);
    EXPECT_EQ(data->UnlockPrice(data->bumperBoxUnlockPriceList, -1, 1), 10000000000LL);
    EXPECT_EQ(data->UnlockPrice(data->bumperBoxUnlockPriceList, 1, 2), kMaxAmount);
    data->SetLevelIndex(1);
    EXPECT_EQ(data->initBumperNumber(), 200000000);
    data->SetLevelIndex(2);
    EXPECT_EQ(data->initBumperNumber(), kMaxAmount);
}

// Each completed pass through the levels multiplies goals and ratios, so prices and the
// starting bumper number grow with them; a growth of 1 (the default) repeats the tables exactly.
TEST(PlayerDataTest, CycleGrowthMultipliesGoalsRatiosAndWhatFollowsFromThem) {
    // Goals and ratios are the table entry times growth to the power of cycle: 4000 × 10² = 400000
    // in cycle 2.
    struct Case {
        double growth;
        int cycle;
        Amount goal0, goal1, ratio1, bumperNumber1, speedPrice1;
    };
    const Case cases[] = {
        {1, 0, 100, 4000, 3, 6, 150},
        {1, 5, 100, 4000, 3, 6, 150},
        {10, 0, 100, 4000, 3, 6, 150},
        {10, 1, 1000, 40000, 30, 60, 1500},
        {10, 2, 10000, 400000, 300, 600, 15000},
        {2.5, 1, 250, 10000, 7, 14, 350},  // 3 × 2.5 truncates to 7
        {1000, 7, kMaxAmount, kMaxAmount, kMaxAmount, kMaxAmount, kMaxAmount},
    };
    for (const Case& c : cases) {
        auto data = Parse(Record({{"_goalMoney", {100, 4000}}, {"_priceRatio", {1, 3}}, {"cycleGrowth", c.growth}}));
        ASSERT_TRUE(data);
        // The second argument is the number of completed passes. It scales the goals and ratios
        // read below even though those calls name only an index.
        data->SetLevelIndex(1, c.cycle);
        const std::string at = std::to_string(c.growth) + " cycle " + std::to_string(c.cycle);
        EXPECT_EQ(data->LevelGoalMoney(0), c.goal0) << at;
        EXPECT_EQ(data->LevelGoalMoney(1), c.goal1) << at;
        // Index 3 wraps to entry 1 without adding a pass: growth comes from the cycle set above,
        // not from how far the index runs past the table.
        EXPECT_EQ(data->LevelGoalMoney(3), c.goal1) << at << ": the tables still cycle";
        EXPECT_EQ(data->LevelPriceRatio(1), c.ratio1) << at;
        // The bumper number and the price build on the ratio after truncation. With growth 2.5
        // they are 2 × 7 = 14 and 50 × 7 = 350, where an untruncated 7.5 would give 15 and 375.
        EXPECT_EQ(data->initBumperNumber(), c.bumperNumber1) << at;
        EXPECT_EQ(data->ShootSpeedPrice(1), c.speedPrice1) << at;
    }
    // The shipped record grows, and keeps every goal of the third cycle below half the limit:
    // the money earned in a level stops at its goal, and the money held stays below it.
    std::string error;
    auto shipped = PlayerData::Load("PlayerData", error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_GT(shipped->cycleGrowth, 1.0f);
    // Cycles count from zero, so 2 is the third pass.
    shipped->SetLevelIndex(0, 2);
    for (int i = 0; i < 12; ++i) EXPECT_LT(shipped->LevelGoalMoney(i), kMaxAmount / 2) << i;
}
