// The shipped hidden tap code in the real game scene: ordinary play never enters it, the code
// itself opens the ad debugger.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Orvane/ads/HiddenCommand.h"
#include "app/AutoplayBot.h"
#include "game/economy/Manager.h"
#include "app/InputScript.h"
#include "app/SceneLoader.h"
#include "platform/ads/AdSandbox.h"
#include "platform/ads/SandboxMediationSdk.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/EventSystem.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Ten taps alternating the top-left and top-right cells. Ordinary play does not make them: the
// top corners are the cells farthest from a thumb and hold no control a player presses again and
// again (a nail lock or a shooter lock is paid once; aiming from there sends the balls sideways
// over the field, and re-aiming is a drag, which adds no tap). Play needs the bottom row to buy
// and the field to aim, so ten presses in a row that only swap between the two top corners are
// not play. The old code, the four corners once, was: unlock two top nails, buy SPEED and BUMPER.
constexpr const char* kShippedCode = "7979797979";

// The game scene in-process on a fresh save folder, with a record of every cell the hidden
// gesture counted and of every frame the ad debugger was open.
class HiddenCodeTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    void SetUp() override {
        platform::Random::Seed(1);
        runtime.Inputs().SetScreenSize(540, 960);
        runtime.AddSystem(std::make_unique<platform::EventSystem>());
        runtime.SetSaveStore(std::make_unique<platform::SaveStore>(dir));
        if (int money = StartMoney())
            std::ofstream(dir / "Manager.json") << R"({"CurrentMoney":)" << money
                                                << R"(,"BumperCountLevel":1,"BallNumberLevel":1,"ShotSpeedLevel":1,)"
                                                << R"("UnlockBumperBoxCount":0,"UnlockShooterCount":0,"LevelIndex":0,"TotalMoney":0})";
        std::string error;
        root = app::SceneLoader::Load("scenes/Game", error);
        ASSERT_TRUE(root) << error;
        runtime.Run(2);
        platform::SceneObject* wrapper = runtime.PersistentScene().FindRoot("ScalabilityAdWrapper");
        ASSERT_NE(wrapper, nullptr);
        gesture = wrapper->FindChild("HiddenCommand")->GetBehaviour<Orvane::HiddenCommand>();
        ASSERT_NE(gesture, nullptr);
        // The code opens the debugger only once the mediation SDK is ready.
        runtime.RunSeconds(2);
    }
    virtual int StartMoney() const { return 0; }
    void TearDown() override {
        runtime.Store()->WaitIdle();
    }

    void Frame() {
        std::string before = gesture->Word();
        runtime.Frame(kFrame);
        if (gesture->Word() != before) taps += gesture->Word().back();
        if (platform::AdSandbox::Current().Mediation().DebuggerOpen()) ++debuggerFrames;
    }
    void Tap(int cell) {
        const float x = (static_cast<float>((cell - 1) % 3) + 0.5f) * 180, y = (static_cast<float>((cell - 1) / 3) + 0.5f) * 320;
        runtime.Inputs().Push({platform::InputEvent::Type::PointerDown, {x, y}});
        Frame();
        runtime.Inputs().Push({platform::InputEvent::Type::PointerUp, {x, y}});
        Frame();
    }
    std::array<int, 10> CellCounts() const {
        std::array<int, 10> n{};
        for (char c : taps) ++n[static_cast<size_t>(c - '0')];
        return n;
    }

    platform::Runtime runtime;
    platform::SceneObject* root = nullptr;
    Orvane::HiddenCommand* gesture = nullptr;
    std::string taps;
    int debuggerFrames = 0;
};

}  // namespace

// Ten game minutes of the autoplay bot: aims, purchases, unlocks, drags and merges.
TEST_F(HiddenCodeTest, LongAutoplayRunNeverOpensTheDebugger) {
    app::AutoplayBot bot(runtime);
    for (int i = 0; i < 10 * 60 * 60; ++i) {
        bot.BeforeFrame();
        Frame();
    }
    EXPECT_GT(taps.size(), 120u) << "the gesture saw the bot's presses";
    EXPECT_GT(bot.counts().clicks, 10);
    EXPECT_GT(bot.counts().drags, 3);
    EXPECT_EQ(debuggerFrames, 0);
}

class HiddenCodeRichTest : public HiddenCodeTest {
protected:
    int StartMoney() const override { return 100000; }
};

// A player with money to spend, by script: aims from every part of the field (the top corners
// too), purchases, unlocks of the top-corner nails and shooters, bumper drags, hurried taps on
// buttons that cannot be paid yet. Its presses start in every cell of the grid, its taps in all
// but the top middle one, and it taps the four corners in the order of the old code, which it
// would have opened; then the shipped code opens the debugger.
TEST_F(HiddenCodeRichTest, ScriptedOrdinaryPlayNeverOpensTheDebuggerWhileTheCodeDoes) {
    struct Press {
        float x, y;          // pixels from the bottom-left
        float toX, toY;      // where the finger is lifted (a drag or an aim)
    };
    const Press top_left_nail{90, 720, 90, 720}, top_right_nail{450, 720, 450, 720};
    const Press bumper{94, 56, 94, 56}, ball{270, 56, 270, 56}, speed{446, 56, 446, 56};
    const Press left_shooter{108, 810, 108, 810}, right_shooter{432, 810, 432, 810};
    const Press session[] = {
        {270, 480, 270, 480},  // hides the start panel
        {270, 600, 230, 520}, {270, 600, 330, 520}, {100, 500, 140, 420}, {440, 500, 400, 430},
        bumper, bumper, ball, speed, {66, 140, 210, 552},  // buy, then drag the tray bumper to a nail
        top_left_nail, top_right_nail, speed, bumper,      // the old code's four corners
        {60, 700, 120, 600}, {480, 700, 420, 600},         // aims from the top corners
        left_shooter, right_shooter, ball, ball, ball, speed, speed,
        {270, 300, 270, 250}, {150, 636, 150, 636}, {390, 636, 390, 636}, {90, 384, 160, 300},
        top_left_nail, top_left_nail, bumper, {66, 140, 330, 552}, {270, 700, 270, 620},
        {450, 384, 380, 300}, top_right_nail, right_shooter, {270, 480, 200, 400},
    };
    std::string script;
    double t = 0.2;
    for (const Press& p : session) {
        script += std::to_string(t) + " down " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
        script += std::to_string(t + 0.1) + " move " + std::to_string(p.toX) + " " + std::to_string(p.toY) + "\n";
        script += std::to_string(t + 0.35) + " up " + std::to_string(p.toX) + " " + std::to_string(p.toY) + "\n";
        t += 0.8;
    }
    std::string error;
    std::optional<app::InputScript> input = app::InputScript::Parse(script, "session", error);
    ASSERT_TRUE(input) << error;
    for (int i = 0; i < static_cast<int>((t + 2) / kFrame); ++i) {
        input->PushDue((i + 1) * static_cast<double>(kFrame), runtime.Inputs());
        Frame();
    }
    // Each press lifted where it went down is a tap, in the cell it went down in; drags and aims
    // add nothing.
    std::string expected;
    for (const Press& p : session)
        if (p.x == p.toX && p.y == p.toY)
            expected += static_cast<char>('1' + static_cast<int>(p.x / 180) + 3 * static_cast<int>(p.y / 320));
    EXPECT_EQ(taps, expected);
    auto* manager = root->GetBehaviourInChildren<Manager>();
    ASSERT_TRUE(manager);
    EXPECT_GT(manager->ballNumberLevel(), 3) << "the purchases went through";
    EXPECT_GT(manager->unlockBumperBoxCount() + manager->unlockShooterCount(), 2) << "and the unlocks";
    std::array<int, 10> cells = CellCounts();
    for (int c : {1, 2, 3, 4, 5, 6, 7, 9}) EXPECT_GT(cells[static_cast<size_t>(c)], 0) << "cell " << c;
    EXPECT_NE(taps.find("7931"), std::string::npos) << taps;
    EXPECT_EQ(debuggerFrames, 0) << taps;

    for (char cell : std::string(kShippedCode)) Tap(cell - '0');
    EXPECT_GT(debuggerFrames, 0) << "the code opens the debugger";
}

// Dragging a bumper back and forth between the two top-corner nails, ten times in four seconds,
// presses the code's cells in the code's order; none of those presses is a tap. Ten taps of the
// code spread over more than its time window do not open the debugger either.
TEST_F(HiddenCodeRichTest, DragsAndSlowTapsNeverOpenTheDebugger) {
    std::string script;
    double t = 0.2;
    for (int i = 0; i < 10; ++i) {
        const float from = i % 2 ? 450.0f : 90.0f, to = i % 2 ? 90.0f : 450.0f;
        script += std::to_string(t) + " down " + std::to_string(from) + " 720\n";
        script += std::to_string(t + 0.1) + " move " + std::to_string(to) + " 720\n";
        script += std::to_string(t + 0.2) + " up " + std::to_string(to) + " 720\n";
        t += 0.4;
    }
    std::string error;
    std::optional<app::InputScript> input = app::InputScript::Parse(script, "drags", error);
    ASSERT_TRUE(input) << error;
    for (int i = 0; i < static_cast<int>((t + 1) / kFrame); ++i) {
        input->PushDue((i + 1) * static_cast<double>(kFrame), runtime.Inputs());
        Frame();
    }
    EXPECT_EQ(taps, "");
    for (char cell : std::string(kShippedCode)) {
        Tap(cell - '0');
        for (int i = 0; i < 36; ++i) Frame();
    }
    EXPECT_EQ(taps, kShippedCode);
    EXPECT_EQ(debuggerFrames, 0);
    for (char cell : std::string(kShippedCode)) Tap(cell - '0');
    EXPECT_GT(debuggerFrames, 0) << "the code opens the debugger";
}
