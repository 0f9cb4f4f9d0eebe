/*
 * Checks money-balance runs by their results on disk as well as by what the objects report. The
 * simulator tests fill an options record, call Run and then look at the completions, the CSV rows,
 * the JSON report and the decoded plot, so the getters and files are read only after Run has
 * returned. The comparison test does the same for a set of policies, with one set of files per
 * policy. The plot tests need no game: they feed made-up rows to the drawing code and count pixels
 * of the level colours. Files go into temporary folders, so tests share no results.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoplayPolicy.h"
#include "app/BalanceComparison.h"
#include "app/BalancePlot.h"
#include "app/BalanceSimulator.h"
#include "app/Options.h"
#include "app/StrategyPlot.h"
#include "platform/render/SpriteLoader.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTinyTuning = fs::path(CASHFALL_TEST_ASSETS) / "autoplay" / "TinyTuning.json";

// Common starting point for the runs: the results land in the test's own folder, and the time
// setting is ten minutes whatever the number of levels. Callers change single fields afterwards,
// so a later assignment to balanceDir replaces the one made here.
app::Options Simulation(const testsupport::TempFolder& dir, int levels) {
    app::Options o;
    o.headless = true;
    o.simulateLevels = levels;
    o.simulateMinutes = 10;
    o.balanceDir = dir.Path().string();
    return o;
}

// Splits at every comma and knows no quoting, so it suits only plain cells. A last cell that is
// empty is lost: "a,b," gives two cells, not three. A file that cannot be opened gives no rows,
// which the callers' size checks turn into a failure.
std::vector<std::vector<std::string>> ReadCsv(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Pixels of a decoded PNG within a few levels of `rgb` (0..255), counted left and right of x = split,
// below the legend and the completion labels (pixel rows from the bottom up to 570).
std::pair<int, int> CountColour(const platform::SpritePixels& png, std::array<int, 3> rgb, int split) {
    // With split = 0 no pixel lies to the left, so the second count is the total for the whole
    // width; callers that only want to know whether a colour is present use it that way.
    int left = 0, right = 0;
    // Row 0 is the top of the picture, so starting at height - 570 keeps the bottom 570 rows. The
    // picture must be at least that high, or y would start below zero and index outside the
    // pixels.
    for (int y = png.height - 570; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x) {
            const unsigned char* p = &png.rgba[static_cast<size_t>(y * png.width + x) * 4];
            // Each channel may be off by at most 5: a red of 217 matches 212 to 222. The bytes are
            // widened to int before the subtraction, so a darker pixel gives a negative difference
            // instead of wrapping round. The fourth byte, alpha, is not looked at.
            if (std::abs(p[0] - rgb[0]) < 6 && std::abs(p[1] - rgb[1]) < 6 && std::abs(p[2] - rgb[2]) < 6)
                (x < split ? left : right) += 1;
        }
    return {left, right};
}

// Level colours of the plot (0..255) for levels 1, 2 and 3.
constexpr std::array<int, 3> kLevel1{31, 120, 181};
constexpr std::array<int, 3> kLevel2{217, 94, 3};
constexpr std::array<int, 3> kLevel3{43, 161, 43};

}  // namespace

// The tiny tuning's goals are 150, 300 and 450 with no price growth between levels. The
// results go to a folder that does not exist yet.
TEST(BalanceSimulator, TinyTuningPlaysThreeLevelsAndWritesRowsForEachAndThePlot) {
    testsupport::TempFolder temp;
    const fs::path out = temp / "plots" / "new";
    app::Options o = Simulation(temp, 3);
    o.balanceDir = out.string();
    o.tuning = kTinyTuning.string();
    o.report = (temp / "report.json").string();
    app::BalanceSimulator sim(o);
    ASSERT_EQ(sim.Run(), 0);

    // Has to stop the test on a mismatch, because the loop below indexes three entries.
    ASSERT_EQ(sim.Completions().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sim.Completions()[i].level, static_cast<int>(i) + 1);
        EXPECT_EQ(sim.Completions()[i].levelIndex, static_cast<int>(i));
        EXPECT_GT(sim.Completions()[i].seconds, 0);
    }

    const auto csv = ReadCsv(out / app::BalanceSimulator::kCsvName);
    ASSERT_GT(csv.size(), 4u);
    EXPECT_EQ(csv[0], (std::vector<std::string>{"game_seconds", "level", "level_index", "money", "total_money",
                                                "purchases"}));
    const int goals[] = {150, 300, 450};
    std::map<int, int> peakEarned;
    // Below any real game time, so a first row at 0 seconds passes. Later rows may repeat the time
    // of the row before but not go back.
    double lastTime = -1;
    int lastPurchases = 0;
    for (size_t i = 1; i < csv.size(); ++i) {
        ASSERT_EQ(csv[i].size(), 6u) << "row " << i;
        const double time = std::stod(csv[i][0]);
        EXPECT_GE(time, lastTime) << "row " << i;
        lastTime = time;
        const int level = std::stoi(csv[i][1]);
        ASSERT_GE(level, 1);
        ASSERT_LE(level, 3);
        // The map starts a level at 0, so a level without a single row keeps 0 and fails the goal
        // check after the loop.
        peakEarned[level] = std::max(peakEarned[level], std::stoi(csv[i][4]));
        EXPECT_GE(std::stoi(csv[i][5]), lastPurchases) << "purchases only grow";
        lastPurchases = std::stoi(csv[i][5]);
    }
    for (int level = 1; level <= 3; ++level) EXPECT_GE(peakEarned[level], goals[level - 1]) << "level " << level;
    EXPECT_GT(lastPurchases, 0) << "the bot bought nothing";

    auto png = platform::SpriteLoader::Decode(out / app::BalanceSimulator::kPngName);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, app::BalancePlot::kWidth);
    EXPECT_EQ(png->height, app::BalancePlot::kHeight);
    EXPECT_GT(CountColour(*png, kLevel3, 0).second, 50) << "level 3's curve is missing";

    std::ifstream report(temp / "report.json");
    const auto json = nlohmann::json::parse(report);
    EXPECT_EQ(json["game"]["levels_completed"], 3);
    EXPECT_EQ(json["peak"]["balls_alive"], sim.PeakBallsAlive());
    EXPECT_GT(sim.PeakBallsAlive(), 0);
}

TEST(BalanceSimulator, RefusesInputThatWouldLoseOrMisreadSomething) {
    testsupport::TempFolder dir;
    const fs::path used = dir.Path() / "used";
    fs::create_directories(used);
    std::ofstream(used / "Manager.json") << "{\"CurrentMoney\":5}";
    const fs::path empty = dir.Path() / "empty.json";
    std::ofstream(empty) << R"({"_goalMoney": []})";
    const fs::path broken = fs::path(CASHFALL_TEST_ASSETS) / "data" / "broken.json";
    const fs::path file = dir.Path() / "a-file";
    std::ofstream(file) << "not a folder";

    struct Case {
        const char* what;
        std::string saveDir, tuning, scene, balanceDir;
        std::string mentions;
    } cases[] = {
        {"a save folder with progress in it", used.string(), "", "", "", "--save-dir"},
        {"a tuning file that is not JSON", "", broken.string(), "", "", "broken.json"},
        {"a tuning record with an empty goal table", "", empty.string(), "", "", "_goalMoney"},
        {"a scene without a game manager", "", "", "demo", "", "no game manager"},
        {"a results folder that is a file", "", "", "", file.string(), "--balance-dir"},
        {"a results folder under a file", "", "", "", (file / "out").string(), "--balance-dir"},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so only the one bad field differs from a usable run and the
        // message can be traced to it.
        app::Options o = Simulation(dir, 1);
        o.saveDir = c.saveDir;
        o.tuning = c.tuning;
        // An empty scene or results folder in the table means "keep the usual value"; an empty
        // save folder or tuning is passed on as it is.
        if (!c.scene.empty()) o.scene = c.scene;
        if (!c.balanceDir.empty()) o.balanceDir = c.balanceDir;
        testing::internal::CaptureStderr();
        const int code = app::BalanceSimulator(o).Run();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 2) << c.what;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.what << ": " << err;
    }
    // The progress in the used folder is untouched, and nothing was written.
    std::ifstream in(used / "Manager.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"CurrentMoney\":5}");
    // The cases that name no results folder of their own still point at this one, so a refused run
    // that had begun to record would leave its CSV here.
    EXPECT_FALSE(fs::exists(dir.Path() / app::BalanceSimulator::kCsvName));
}

// Every policy plays the tiny tuning in a process of its own, on its own save folder under the
// one given; each writes its own files, and the spread plot shows one bar colour per policy.
TEST(BalanceComparison, PlaysEachPolicyOnItsOwnFolderAndDrawsTheSpread) {
    testsupport::TempFolder dir;
    app::Options o = Simulation(dir, 2);
    o.bot = "all";
    o.tuning = kTinyTuning.string();
    o.saveDir = (dir.Path() / "saves").string();
    app::BalanceComparison comparison(o);
    // The summary table goes to standard output; it is captured to be searched below and to be
    // shown if the run fails.
    testing::internal::CaptureStdout();
    const int code = comparison.Run();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0) << out;
    ASSERT_EQ(comparison.Results().size(), app::AutoplayPolicy::Names().size());
    for (const auto& r : comparison.Results()) {
        EXPECT_EQ(r.exitCode, 0) << r.bot;
        // Guards the access to completions[1], the second level, whose index counts from 0.
        ASSERT_EQ(r.completions.size(), 2u) << r.bot;
        EXPECT_EQ(r.completions[1].levelIndex, 1) << r.bot;
        EXPECT_GT(r.completions[1].seconds, 0) << r.bot;
        const auto csv = ReadCsv(dir.Path() / ("balance-" + r.bot + ".csv"));
        EXPECT_GT(csv.size(), 10u) << r.bot;
        EXPECT_TRUE(fs::exists(dir.Path() / ("balance-" + r.bot + ".png"))) << r.bot;
        EXPECT_TRUE(fs::exists(dir.Path() / "saves" / r.bot)) << r.bot << " kept no records of its own";
        std::ifstream printout(dir.Path() / ("balance-" + r.bot + ".txt"));
        const std::string text(std::istreambuf_iterator<char>(printout), {});
        EXPECT_NE(text.find("(" + r.bot + " player): 2 of 2 levels"), std::string::npos) << text;
    }
    EXPECT_NE(out.find("Minutes per level"), std::string::npos) << out;

    auto png = platform::SpriteLoader::Decode(dir.Path() / app::BalanceComparison::kPngName);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, app::StrategyPlot::kWidth);
    // Saver, greedy and value bars in their colours.
    for (std::array<int, 3> rgb : {std::array<int, 3>{140, 87, 74}, kLevel2, kLevel1})
        EXPECT_GT(CountColour(*png, rgb, 0).second, 200) << rgb[0];

    // A folder with someone's progress is refused before anything plays.
    std::ofstream(dir.Path() / "saves" / "Manager.json") << "{}";
    // The same options ran without complaint above; the new record directly in the parent save
    // folder, not in a policy's subfolder, is what changed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::BalanceComparison(o).Run(), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--save-dir"), std::string::npos);
}

// Level 1 fills the first minute and level 2 the second: each colour sits on its own side.
TEST(BalancePlot, DrawsEachLevelInItsColourOverItsOwnTime) {
    testsupport::TempFolder dir;
    std::vector<app::BalanceRecorder::Row> rows;
    for (int t = 0; t <= 120; ++t) {
        // The row at t = 60 still belongs to level 1, so its curve ends exactly at the one-minute
        // mark and level 2 starts with the row at t = 61.
        const int level = t <= 60 ? 1 : 2;
        // Earnings start over with the level: level 1 climbs by 15 a second to 900 at t = 60,
        // level 2 from 150 at t = 61 to 9000 at t = 120.
        const int earned = level == 1 ? t * 15 : (t - 60) * 150;
        rows.push_back({static_cast<double>(t), level, level - 1, earned / 2, earned, t / 10, true});
    }
    // Both levels take 60 seconds; the last value, 60 and then 120, matches the time of the
    // level's last row.
    const std::vector<app::BalanceRecorder::Completion> completions{{1, 0, 60, 60}, {2, 1, 60, 120}};
    const fs::path file = dir.Path() / "plot.png";
    std::string error;
    ASSERT_TRUE(app::BalancePlot::Write(rows, completions, file, error)) << error;
    auto png = platform::SpriteLoader::Decode(file);
    ASSERT_TRUE(png);
    // The time axis runs from x = 100 to 1160 over two minutes: one minute is at x = 630.
    EXPECT_GT(CountColour(*png, kLevel1, 630).first, 200);
    // The split is ten pixels past the boundary, which leaves room for the width of the line that
    // ends at x = 630. The check for level 2 moves its split ten pixels the other way for the same
    // reason.
    EXPECT_EQ(CountColour(*png, kLevel1, 640).second, 0);
    EXPECT_GT(CountColour(*png, kLevel2, 630).second, 200);
    EXPECT_EQ(CountColour(*png, kLevel2, 620).first, 0);

    // Unlike the simulator, which accepts a results folder that does not exist yet, the plot
    // writer fails here and names the path in the error.
    EXPECT_FALSE(app::BalancePlot::Write(rows, completions, dir.Path() / "missing" / "plot.png", error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// Each factor of 1000 moves to the next suffix, and a fraction shows only when there is one: 2500
// is 2.5 thousands, "2.5K", while 1000 is "1K" and not "1.0K". Letter pairs serve the large
// amounts, "aa" at 1e15 and "ab" a thousand times higher.
TEST(BalancePlot, AmountTextOfTheMoneyAxis) {
    const std::pair<double, const char*> cases[] = {
        {1, "1"}, {100, "100"}, {1000, "1K"}, {2500, "2.5K"}, {1e6, "1M"}, {2.5e6, "2.5M"}, {1e9, "1B"}, {1e15, "1aa"}, {1e18, "1ab"}};
    for (const auto& [amount, text] : cases) EXPECT_EQ(app::BalancePlot::AmountText(amount), text) << amount;
}
