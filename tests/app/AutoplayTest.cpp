#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/AutoplayPolicy.h"
#include "app/BalanceSimulator.h"
#include "app/Host.h"
#include "app/Options.h"
#include "app/SceneLoader.h"
#include "game/bumpers/Bump.h"
#include "game/field/Level.h"
#include "platform/ads/AdSandbox.h"
#include "platform/ads/SandboxMediationSdk.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/EventSystem.h"
#include "support/GameSceneStart.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

// Level 1 of the shipped tuning took the bots 12 500 to 14 300 frames (3.5 to 4 game minutes)
// when measured; the bound leaves room for tuning changes within the 3 to 8 minutes a newcomer
// should take.
constexpr int kLevelOneFrameBound = 24000;

}  // namespace

// The simulator is the autoplay bot in a headless run at the fixed step, stopping once the
// level is done, so the frame count is the one it took. Every policy must get a newcomer through.
TEST(Autoplay, EachPolicyCompletesLevelOneOfTheShippedTuningWithinTheFrameBound) {
    for (const std::string& bot : app::AutoplayPolicy::Names()) {
        testsupport::TempFolder dir;
        app::Options o;
        o.headless = true;
        o.bot = bot;
        o.simulateLevels = 1;
        o.simulateMinutes = kLevelOneFrameBound * static_cast<double>(app::Options::kFrameTime) / 60;
        o.balanceDir = dir.Path().string();
        app::BalanceSimulator sim(o);
        EXPECT_EQ(sim.Run(), 0) << bot;
        ASSERT_EQ(sim.Completions().size(), 1u) << bot;
        EXPECT_EQ(sim.Completions()[0].levelIndex, 0) << bot;
        EXPECT_LE(sim.Frames(), kLevelOneFrameBound) << bot;
    }
}

// The window and headless hosts take --autoplay; the report's game object is read from the
// scene and must say what the save records say once the run has ended.
TEST(Autoplay, HostReportAgreesWithTheSaveRecords) {
    testsupport::TempFolder dir;
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.frames = 2400;
    o.saveDir = (dir.Path() / "saves").string();
    o.report = (dir.Path() / "report.json").string();
    platform::LogCapture log;
    ASSERT_EQ(app::Host(o).Run(), 0);

    const auto game = ReadJson(o.report)["game"];
    const auto manager = ReadJson(dir.Path() / "saves" / "Manager.json");
    EXPECT_EQ(game["money"], manager["CurrentMoney"]);
    EXPECT_EQ(game["total_money"], manager["TotalMoney"]);
    EXPECT_EQ(game["level_index"], manager["LevelIndex"]);
    int bumperRecords = 0, trayRecords = 0;
    for (const auto& f : fs::directory_iterator(dir.Path() / "saves")) {
        const std::string name = f.path().stem().string();
        if (name.rfind("Bumper_", 0) != 0) continue;
        ++bumperRecords;
        if (std::stoi(name.substr(7)) >= 20) ++trayRecords;
    }
    EXPECT_EQ(game["bumpers"], bumperRecords);
    EXPECT_EQ(game["levels_completed"], 0);
    EXPECT_GE(game["balls_alive"].get<int>(), 0);
    EXPECT_GE(game["cash_bodies"].get<int>(), 0);

    // The bot reached the buttons and the bumpers with its pointer: it bought or unlocked, and
    // its drags merged bumpers or took every bought one out of the tray.
    EXPECT_GT(game["purchases"].get<int>(), 0);
    const int bought = manager["BumperCountLevel"].get<int>() - 1;
    EXPECT_TRUE(log.Has(platform::LogLevel::Info, "Merge") || (bought > 0 && trayRecords == 0))
        << bought << " bought, " << trayRecords << " in the tray";
    EXPECT_GT(manager["TotalMoney"].get<int>(), 0);
}

// Three bought bumpers wait in the tray (8, 8 and 2) and no money is left: the bot drops one 8
// on the other and moves the 16 and the 2 onto free nails, by pressing and dragging them.
TEST(Autoplay, MergesEqualTrayBumpersAndMovesTheTrayOntoFreeNails) {
    testsupport::TempFolder dir;
    const fs::path saves = dir.Path() / "saves";
    fs::copy(fs::path(CASHFALL_TEST_ASSETS) / "autoplay" / "tray_saves", saves);
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.frames = 360;
    o.saveDir = saves.string();
    platform::LogCapture log;
    ASSERT_EQ(app::Host(o).Run(), 0);

    EXPECT_EQ(log.Count(platform::LogLevel::Info, "Merge"), 1);
    std::vector<int> onNails;
    for (const auto& f : fs::directory_iterator(saves)) {
        const std::string name = f.path().stem().string();
        if (name.rfind("Bumper_", 0) != 0) continue;
        EXPECT_LT(std::stoi(name.substr(7)), 20) << name << " is still in the tray";
        onNails.push_back(ReadJson(f.path())["CurrentNumber"].get<int>());
    }
    std::sort(onNails.begin(), onNails.end());
    EXPECT_EQ(onNails, (std::vector<int>{2, 16}));
}

// A finger cannot press off the screen, and neither can the bot: a tray bumper standing off the
// screen is left where it is, and every press and move the bot makes lies on the screen.
TEST(Autoplay, NeverPressesOffTheScreen) {
    testsupport::TempFolder dir;
    fs::copy(fs::path(CASHFALL_TEST_ASSETS) / "autoplay" / "tray_saves", dir.Path() / "saves");
    platform::Runtime runtime;
    std::string error;
    platform::SceneObject* root = testsupport::StartGameScene(runtime, dir.Path() / "saves", error);
    ASSERT_TRUE(root) << error;
    runtime.Run(30);
    Level* level = root->GetBehaviourInChildren<Level>();
    ASSERT_TRUE(level);
    Bump* away = nullptr;
    for (const auto& b : level->bumpers())
        if (b && b->containerBox()) away = b.Get();
    ASSERT_TRUE(away);
    away->Object().SetPosition({-20, -5.65f, 0});

    app::AutoplayBot bot(runtime);
    for (int i = 0; i < 360; ++i) {
        bot.BeforeFrame();
        runtime.Frame(1.0f / 60.0f);
        for (const platform::InputEvent& e : runtime.Inputs().FrameEvents()) {
            if (e.type == platform::InputEvent::Type::KeyDown || e.type == platform::InputEvent::Type::KeyUp) continue;
            EXPECT_TRUE(e.position.x >= 0 && e.position.x <= 540 && e.position.y >= 0 && e.position.y <= 960)
                << "frame " << i << ": (" << e.position.x << ", " << e.position.y << ")";
        }
    }
    EXPECT_NE(away->containerBox(), nullptr);
    EXPECT_FLOAT_EQ(away->Object().Position().x, -20);
    runtime.Store()->WaitIdle();
}

// The panel of earnings while away covers the field and takes every press: the bot collects
// them at the panel's button and plays on.
TEST(Autoplay, CollectsTheEarningsWhileAwayAndPlaysOn) {
    testsupport::TempFolder dir;
    const fs::path saves = dir.Path() / "saves";
    fs::create_directories(saves);
    using namespace std::chrono;
    const long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    std::ofstream(saves / "Earnings.json") << R"({"Rate":25.0,"SavedAt":)" << now - 3 * 3600 << "}";
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.frames = 240;
    o.saveDir = saves.string();
    o.report = (dir.Path() / "report.json").string();
    ASSERT_EQ(app::Host(o).Run(), 0);
    // Collected: the record was written again with this run's time, and the money was spent.
    EXPECT_GT(ReadJson(saves / "Earnings.json")["SavedAt"].get<long long>(), now - 60);
    EXPECT_GT(ReadJson(dir.Path() / "report.json")["game"]["purchases"].get<int>(), 0);
}

// The ad debugger (which the hidden tap code opens) covers the game and takes every press; the
// bot closes it at its close control and goes back to aiming.
TEST(Autoplay, ClosesTheAdDebuggerThatCoversTheGame) {
    testsupport::TempFolder dir;
    // A player with nothing to spend: its next move in the game is an aim, not a purchase.
    std::ofstream(dir.Path() / "Manager.json") << R"({"CurrentMoney":0})";
    platform::Random::Seed(1);
    platform::Runtime runtime;
    runtime.AddSystem(std::make_unique<platform::EventSystem>());
    runtime.SetSaveStore(std::make_unique<platform::SaveStore>(dir.Path()));
    std::string error;
    ASSERT_TRUE(app::SceneLoader::Load("scenes/Game", error)) << error;
    runtime.Run(30);
    platform::SandboxMediationSdk& mediation = platform::AdSandbox::Current().Mediation();
    mediation.ShowMediationDebugger();
    runtime.Run(2);
    ASSERT_TRUE(mediation.DebuggerOpen());

    app::AutoplayBot bot(runtime);
    for (int i = 0; i < 30 && mediation.DebuggerOpen(); ++i) {
        bot.BeforeFrame();
        runtime.Frame(1.0f / 60.0f);
    }
    EXPECT_FALSE(mediation.DebuggerOpen());
    for (int i = 0; i < 30; ++i) {
        bot.BeforeFrame();
        runtime.Frame(1.0f / 60.0f);
    }
    EXPECT_GT(bot.counts().aims, 0);
    runtime.Store()->WaitIdle();
}

TEST(Autoplay, CommandLineFlags) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"--headless", "--autoplay"}, 0},
        {{"--headless", "--autoplay", "--bot", "greedy"}, 0},
        {{"--simulate-levels", "3", "--simulate-minutes", "5", "--bot", "all"}, 0},
        {{"--headless", "--autoplay", "--bot", "all"}, 2},
        {{"--headless", "--bot", "saver"}, 2},
        {{"--autoplay", "--bot", "nobody"}, 2},
        {{"--simulate-levels", "3", "--simulate-minutes", "5", "--balance-dir", "."}, 0},
        {{"--simulate-levels", "0"}, 2},
        {{"--simulate-levels", "x"}, 2},
        {{"--balance-dir", "/no/such/folder"}, 2},
        {{"--tuning", "/no/such/tuning.json"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"cashfall"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        int code = -1;
        testing::internal::CaptureStderr();
        auto options = app::ParseOptions(static_cast<int>(argv.size()), argv.data(), code);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.exitCode) << c.args.front();
        if (c.exitCode != 0) continue;
        ASSERT_TRUE(options);
        if (options->autoplay) {
            EXPECT_EQ(options->bot, c.args.size() == 2 ? app::AutoplayPolicy::kDefault : c.args.back());
        } else {
            EXPECT_EQ(options->simulateLevels, 3);
            EXPECT_DOUBLE_EQ(options->simulateMinutes, 5);
            EXPECT_EQ(options->bot, c.args.back() == "all" ? "all" : app::AutoplayPolicy::kDefault);
        }
    }
}

// No shipped layout keeps balls for good: four game minutes of autoplay from the start of any
// level leave fewer than 150 balls alive (a pocket that held balls reached 700 on one layout).
class ShippedLayout : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLayout, FourMinutesOfAutoplayLeaveFewerThan150BallsAlive) {
    testsupport::TempFolder dir;
    fs::create_directories(dir.Path() / "saves");
    std::ofstream(dir.Path() / "saves" / "Manager.json") << nlohmann::json{{"LevelIndex", GetParam()}}.dump();
    app::Options o;
    o.headless = true;
    o.autoplay = true;
    o.seconds = 240;
    o.saveDir = (dir.Path() / "saves").string();
    o.report = (dir.Path() / "report.json").string();
    ASSERT_EQ(app::Host(o).Run(), 0);
    const auto game = ReadJson(o.report)["game"];
    EXPECT_LT(game["balls_alive"].get<int>(), 150) << "level index " << GetParam();
    EXPECT_GT(game["total_money"].get<std::int64_t>() + game["levels_completed"].get<int>(), 0) << "it was played";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedLayout, ::testing::Range(0, 12));
