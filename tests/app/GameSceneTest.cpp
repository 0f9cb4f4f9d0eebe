// End-to-end runs of the shipped game scene: the headless host with input scripts and save
// folders, and the same scene stepped in-process where the test must look inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Host.h"
#include "app/Options.h"
#include "game/bumpers/Bump.h"
#include "game/bumpers/Shooter.h"
#include "game/field/Level.h"
#include "game/field/PhysicsSimulator.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteLoader.h"
#include "support/GameSceneStart.h"
#include "support/ShippedTuning.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class GameSceneTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    fs::path saves = dir / "saves";
    void SetUp() override { fs::create_directories(saves); }

    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Runs the game headless for `frames` frames with `script` as its input; returns the report.
    nlohmann::json Run(const std::string& tag, int frames, const std::string& script = "") {
        app::Options o;
        o.headless = true;
        o.frames = frames;
        o.seed = 3;
        o.saveDir = saves.string();
        o.screenshot = (dir / (tag + ".png")).string();
        o.report = (dir / (tag + ".json")).string();
        if (!script.empty()) {
            std::ofstream(dir / (tag + ".txt")) << script;
            o.inputScript = (dir / (tag + ".txt")).string();
        }
        EXPECT_EQ(app::Host(o).Run(), 0) << tag;
        return nlohmann::json::parse(Read(dir / (tag + ".json")))["game"];
    }

    // Pixels in the title area of the start panel that have the title's yellow.
    int TitlePixels(const std::string& tag) {
        auto png = platform::SpriteLoader::Decode(dir / (tag + ".png"));
        EXPECT_TRUE(png);
        if (!png) return 0;
        int count = 0;
        for (int y = 660; y < 720; ++y)
            for (int x = 120; x < 420; ++x) {
                const unsigned char* p = &png->rgba[static_cast<size_t>((png->height - 1 - y) * png->width + x) * 4];
                if (p[0] > 200 && p[1] > 170 && p[2] < 120) ++count;
            }
        return count;
    }
};

TEST_F(GameSceneTest, FirstStartShowsTheStartPanelAndWritesTheLevelRecordAtOnce) {
    nlohmann::json game = Run("first", 5);
    EXPECT_EQ(game["level_index"], 0);
    EXPECT_EQ(game["money"], testsupport::ShippedTuning()["initMoney"]) << "a new game holds the tuning's first money";
    EXPECT_TRUE(fs::exists(saves / "Level.json"));
    EXPECT_GT(TitlePixels("first"), 200);

    // A press anywhere in the field hides the panel.
    Run("pressed", 30, "0.1 down 270 400\n0.2 up 270 400\n");
    EXPECT_EQ(TitlePixels("pressed"), 0);

    // It greets a new player only: the next launch starts without it, and one after a reset of
    // the saved game greets again.
    Run("again", 5);
    EXPECT_EQ(TitlePixels("again"), 0);
    fs::remove_all(saves);
    fs::create_directories(saves);
    Run("reset", 5);
    EXPECT_GT(TitlePixels("reset"), 200);
}

TEST_F(GameSceneTest, ABoughtBumperLandsInTheFirstBoxAndIsRestoredWithTheMoney) {
    // A player who has saved 500 before: the bumper button (left, bottom) is affordable at once.
    std::ofstream(saves / "Manager.json")
        << R"({"CurrentMoney":500,"BumperCountLevel":1,"BallNumberLevel":1,"ShotSpeedLevel":1,)"
        << R"("UnlockBumperBoxCount":0,"UnlockShooterCount":0,"LevelIndex":0,"TotalMoney":0})";
    nlohmann::json game = Run("buy", 40, "0.5 down 94 56\n0.55 up 94 56\n");
    ASSERT_TRUE(fs::exists(saves / "Bumper_20.json"));
    EXPECT_FALSE(fs::exists(saves / "Bumper_21.json"));
    EXPECT_EQ(game["bumpers"], 4);
    int money = nlohmann::json::parse(Read(saves / "Manager.json"))["CurrentMoney"];
    EXPECT_EQ(money, 450);
    EXPECT_EQ(game["money"], money);

    nlohmann::json again = Run("restart", 10);
    EXPECT_EQ(again["money"], money);
    EXPECT_EQ(again["bumpers"], 4);
    EXPECT_TRUE(fs::exists(saves / "Bumper_20.json"));
}

// Pixels of a bumper's cream face (dimmed or not by the start panel) within 20 pixels of screen
// point (x, y), origin bottom-left.
int FacePixels(const fs::path& png, int x, int y) {
    auto image = platform::SpriteLoader::Decode(png);
    EXPECT_TRUE(image);
    if (!image) return 0;
    int count = 0;
    for (int py = y - 20; py <= y + 20; ++py)
        for (int px = x - 20; px <= x + 20; ++px) {
            const unsigned char* p = &image->rgba[static_cast<size_t>(((image->height - 1 - py) * image->width + px) * 4)];
            // Above the nail's blue-grey dot (141, 148, 187), below the face's cream (255, 246, 234).
            if (p[0] > 160 && p[1] > 135 && p[2] > 125 && p[0] - p[2] < 40) ++count;
        }
    return count;
}

// Pixels within 12 levels of `rgb` in the screen rectangle [x0, x1) × [y0, y1), rows from the top.
int ColourPixels(const fs::path& png, int x0, int y0, int x1, int y1, std::array<int, 3> rgb) {
    auto image = platform::SpriteLoader::Decode(png);
    EXPECT_TRUE(image);
    if (!image) return 0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = &image->rgba[static_cast<size_t>((y * image->width + x) * 4)];
            if (std::abs(p[0] - rgb[0]) < 12 && std::abs(p[1] - rgb[1]) < 12 && std::abs(p[2] - rgb[2]) < 12) ++count;
        }
    return count;
}

TEST_F(GameSceneTest, ARestoredTrayBumperStandsInItsBoxAndCanBeDraggedOntoANail) {
    std::ofstream(saves / "Manager.json")
        << R"({"CurrentMoney":500,"BumperCountLevel":1,"BallNumberLevel":1,"ShotSpeedLevel":1,)"
        << R"("UnlockBumperBoxCount":0,"UnlockShooterCount":0,"LevelIndex":0,"TotalMoney":0})";
    // Box 0 stands at (-3.4, -5.65), the free nail 1 at (-1, 4): 60 pixels a unit around (270, 480).
    const int boxX = 66, boxY = 141, nailX = 210, nailY = 720;
    Run("buy", 40, "0.5 down 94 56\n0.55 up 94 56\n");
    ASSERT_TRUE(fs::exists(saves / "Bumper_20.json"));
    EXPECT_GT(FacePixels(dir / "buy.png", boxX, boxY), 300);

    // Restarted on the same folder, after the slide-in: the bumper is in its box, not off screen.
    Run("restart", 40);
    EXPECT_GT(FacePixels(dir / "restart.png", boxX, boxY), 300);
    EXPECT_EQ(FacePixels(dir / "restart.png", nailX, nailY), 0);

    // And a finger takes it from there onto nail 1.
    std::string drag = "0.5 down " + std::to_string(boxX) + " " + std::to_string(boxY) + "\n";
    for (int i = 1; i <= 10; ++i)
        drag += std::to_string(0.5 + 0.02 * i) + " move " + std::to_string(boxX + (nailX - boxX) * i / 10) + " " +
                std::to_string(boxY + (nailY - boxY) * i / 10) + "\n";
    drag += "0.75 up " + std::to_string(nailX) + " " + std::to_string(nailY) + "\n";
    Run("drag", 60, drag);
    EXPECT_TRUE(fs::exists(saves / "Bumper_1.json"));
    EXPECT_FALSE(fs::exists(saves / "Bumper_20.json"));
    EXPECT_GT(FacePixels(dir / "drag.png", nailX, nailY), 300);
    EXPECT_EQ(FacePixels(dir / "drag.png", boxX, boxY), 0);
}

TEST_F(GameSceneTest, ADamagedManagerRecordStartsANewGameAndIsSetAside) {
    std::ofstream(saves / "Manager.json") << R"({"CurrentMoney": 9)";
    // The level in play had a tray bumper and a faster interval: they go aside with the record.
    const std::string level = R"({"ShotInterval":0.5,"MoneyObjectCount":0})";
    std::ofstream(saves / "Level.json") << level;
    std::ofstream(saves / "Bumper_20.json") << R"({"Position":{"x":-3.4,"y":-5.65,"z":0.0},"CurrentNumber":512})";
    nlohmann::json game = Run("damaged", 10);
    EXPECT_EQ(game["money"], testsupport::ShippedTuning()["initMoney"]) << "the money of a new game, not the damaged 9";
    EXPECT_EQ(game["level_index"], 0);
    EXPECT_EQ(game["bumpers"], 3);
    EXPECT_EQ(Read(saves / "Manager.json.damaged"), R"({"CurrentMoney": 9)");
    EXPECT_EQ(Read(saves / "Level.json.damaged"), level);
    EXPECT_TRUE(fs::exists(saves / "Bumper_20.json.damaged"));
    EXPECT_FALSE(fs::exists(saves / "Bumper_20.json"));
}

// An absence faked through the record's time: three hours away at 25 a second. The panel
// offers the two hours' cap; a tap on COLLECT (centre of the panel, 115 pixels down) adds it.
TEST_F(GameSceneTest, AfterAnAbsenceThePanelOffersTheEarningsAndATapCollectsThem) {
    using namespace std::chrono;
    const long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    std::ofstream(saves / "Manager.json")
        << R"({"CurrentMoney":100,"BumperCountLevel":1,"BallNumberLevel":1,"ShotSpeedLevel":1,)"
        << R"("UnlockBumperBoxCount":0,"UnlockShooterCount":0,"LevelIndex":0,"TotalMoney":0})";
    std::ofstream(saves / "Earnings.json") << R"({"Rate":25.0,"SavedAt":)" << now - 3 * 3600 << "}";
    nlohmann::json shown = Run("away", 40);
    EXPECT_EQ(shown["money"], 100);
    // The panel's "+$180K" in its green, in the middle of the screen.
    EXPECT_GT(ColourPixels(dir / "away.png", 140, 420, 400, 520, {0x4f, 0xd1, 0x7a}), 500);

    nlohmann::json collected = Run("collect", 40, "0.5 down 270 365\n0.55 up 270 365\n");
    EXPECT_GE(collected["money"].get<int>(), 180100);
    EXPECT_EQ(ColourPixels(dir / "collect.png", 140, 420, 400, 520, {0x4f, 0xd1, 0x7a}), 0);
    // The record now holds this start's time: the next start offers nothing.
    nlohmann::json again = Run("again", 40);
    EXPECT_EQ(ColourPixels(dir / "again.png", 140, 420, 400, 520, {0x4f, 0xd1, 0x7a}), 0);
    EXPECT_EQ(nlohmann::json::parse(Read(saves / "Manager.json"))["TotalMoney"], 0);
}

// The same scene stepped in-process, to look at the shooters and the preview markers.
TEST(GameSceneInside, PressAndDragAimEveryShooterAndShowTheMarkersUntilRelease) {
    testsupport::TempFolder temp;
    fs::path saves = temp / "saves";
    {
        platform::Runtime rt;
        std::string error;
        platform::SceneObject* root = testsupport::StartGameScene(rt, saves, error);
        ASSERT_TRUE(root) << error;
        rt.Run(30);
        Level* level = root->GetBehaviourInChildren<Level>();
        ASSERT_TRUE(level);
        auto* preview = root->GetBehaviourInChildren<PhysicsSimulator>();
        ASSERT_TRUE(preview);
        auto shown = [&] {
            int n = 0;
            for (auto& p : preview->forecastPoints()) n += p && p->ActiveInHierarchy();
            return n;
        };
        EXPECT_EQ(shown(), 0);

        using T = platform::InputEvent::Type;
        rt.Inputs().Push({T::PointerDown, {120, 300}, platform::Key::None});
        rt.Run(2);
        rt.Inputs().Push({T::PointerMove, {100, 260}, platform::Key::None});
        rt.Run(2);
        // Down and to the left of every shooter: each model turns, each along its own line.
        Shooter* first = level->shooters()[0].Get();
        Shooter* second = level->shooters()[1].Get();
        EXPECT_LT(first->shotDirection.x, -0.1f);
        EXPECT_LT(first->shotDirection.y, -0.5f);
        EXPECT_LT(second->shotDirection.x, first->shotDirection.x);
        EXPECT_GT(std::abs(first->modelRoot->LocalRotation().AngleZ()), 0.1f);
        EXPECT_GT(shown(), 3);

        rt.Inputs().Push({T::PointerUp, {100, 260}, platform::Key::None});
        rt.Run(2);
        EXPECT_EQ(shown(), 0);

        // Straight down from shooter 0 there is a starting bumper: the forecast must bounce off
        // it, though the level was set up while it was still sliding in.
        float x0 = first->initPos->Position().x;
        rt.Inputs().Push({T::PointerDown, {270 + 60 * x0, 200}, platform::Key::None});
        rt.Run(2);
        float widest = 0;
        for (auto& p : preview->forecastPoints())
            if (p && p->ActiveInHierarchy()) widest = std::max(widest, std::abs(p->Position().x - x0));
        EXPECT_GT(widest, 0.3f);
    }
}

// A failed level is played again: its new copy restores the tray bumper into its box while it
// slides in, and the bumper is in the box once the slide is over.
TEST(GameSceneInside, AReplayedFailedLevelKeepsItsTrayBumperInItsBox) {
    testsupport::TempFolder temp;
    fs::path saves = temp / "saves";
    fs::create_directories(saves);
    std::ofstream(saves / "Level.json") << R"({"ShotInterval":3.0,"MoneyObjectCount":0})";
    std::ofstream(saves / "Bumper_20.json") << R"({"Position":{"x":-3.4,"y":-5.65,"z":0.0},"CurrentNumber":8})";
    {
        platform::Runtime rt;
        std::string error;
        platform::SceneObject* root = testsupport::StartGameScene(rt, saves, error);
        ASSERT_TRUE(root) << error;
        // Where the bumper of box 0 stands; box 0 itself stands at (-3.4, -5.65) at rest.
        auto boxedBumper = [&]() -> platform::Vec3 {
            Level* level = root->GetBehaviourInChildren<Level>();
            if (!level || level->boxes().empty() || !level->boxes()[0]) return {99, 99, 99};
            for (const auto& b : level->bumpers())
                if (b && b->containerBox() == level->boxes()[0].Get()) return b->Object().Position();
            return {99, 99, 99};
        };
        rt.Run(30);
        EXPECT_NEAR(boxedBumper().x, -3.4f, 1e-3f);
        EXPECT_NEAR(boxedBumper().y, -5.65f, 1e-3f);
        root->GetBehaviourInChildren<Level>()->Failed();
        // Failure routine (1 s, 0.35 s, 1 s), slide out and in (0.25 s each), with frames to spare.
        rt.Run(60 * 3 + 20);
        EXPECT_NEAR(boxedBumper().x, -3.4f, 1e-3f);
        EXPECT_NEAR(boxedBumper().y, -5.65f, 1e-3f);
        Level* replayed = root->GetBehaviourInChildren<Level>();
        ASSERT_TRUE(replayed);
        EXPECT_EQ(replayed->emptyBoxIndex(), 1);
    }
}

}  // namespace
