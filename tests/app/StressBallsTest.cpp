// The stress mode of the hosts (--stress-balls): a fixed number of live balls in the shipped game
// scene, the balls that reached the goal replaced, the cash pile held at its cap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Host.h"
#include "app/Options.h"
#include "app/StressBalls.h"
#include "game/field/Level.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/GameSceneStart.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

size_t ActiveCash(const Level& level) {
    size_t n = 0;
    for (auto& c : level.cashList()) n += c && c->Object().ActiveSelf();
    return n;
}

TEST(StressBalls, KeepsTheCountReplacesBallsAtTheGoalAndCapsThePile) {
    testsupport::TempFolder temp;
    platform::Runtime rt;
    std::string error;
    platform::SceneObject* root = testsupport::StartGameScene(rt, temp / "saves", error);
    ASSERT_TRUE(root) << error;
    rt.Run(10);
    constexpr size_t kBalls = 60, kCap = 3;
    app::StressBalls stress(rt, kBalls);
    stress.SetCashCap(kCap);
    Level* level = stress.CurrentLevel();
    ASSERT_TRUE(level);
    size_t replaced = 0, mostCash = 0;
    for (int frame = 0; frame < 360; ++frame) {
        replaced += kBalls - stress.Live();
        stress.BeforeFrame();
        ASSERT_EQ(stress.Live(), kBalls) << "frame " << frame;
        size_t cash = ActiveCash(*level);
        ASSERT_LE(cash, kCap) << "frame " << frame;
        mostCash = std::max(mostCash, cash);
        rt.Frame(1.0f / 60);
    }
    // Six seconds of play: balls reached the goal, were forgotten and fired again, and paid out.
    EXPECT_GT(replaced, kBalls / 2);
    EXPECT_EQ(mostCash, kCap);
}

TEST(StressBalls, TheHeadlessHostRunsWithTheBallsAlive) {
    testsupport::TempFolder temp;
    app::Options o;
    o.headless = true;
    o.frames = 90;
    o.stressBalls = 150;
    o.saveDir = (temp / "saves").string();
    o.report = (temp / "run.json").string();
    o.screenshot = (temp / "run.png").string();
    ASSERT_EQ(app::Host(o).Run(), 0);
    std::ifstream in(temp / "run.json");
    nlohmann::json game = nlohmann::json::parse(in)["game"];
    // Topped up before each frame; a few may reach the goal within the last one.
    EXPECT_GE(game["balls_alive"].get<int>(), 140);
    EXPECT_GE(game["peak_balls_alive"].get<int>(), 150);
    EXPECT_TRUE(fs::exists(temp / "run.png"));
}

}  // namespace
