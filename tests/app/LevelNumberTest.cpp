#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/economy/Manager.h"
#include "game/field/Level.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/render/TextLabel.h"
#include "support/GameSceneStart.h"
#include "support/ShippedTuning.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json ManagerRecord(int levelIndex, std::int64_t totalMoney) {
    return {{"CurrentMoney", 0},       {"BumperCountLevel", 1},     {"BallNumberLevel", 1},
            {"ShotSpeedLevel", 1},     {"UnlockBumperBoxCount", 0}, {"UnlockShooterCount", 0},
            {"LevelIndex", levelIndex}, {"TotalMoney", totalMoney}};
}

}  // namespace

// The title reads the level's number in play order. The index wraps with the level files; the
// number goes on, kept in its own record, and a save from before that record counts from the
// index. The last case plays the last level's final ball into the goal: the cycle starts over
// at index 0, and the title reads one more than the number of level files.
TEST(LevelNumber, TitleCountsLevelsInPlayOrderAcrossTheCycle) {
    const nlohmann::json tuning = testsupport::ShippedTuning();
    const int files = static_cast<int>(tuning["_goalMoney"].size());
    const std::int64_t lastGoal = tuning["_goalMoney"].back().get<std::int64_t>();
    struct Case {
        const char* what;
        nlohmann::json manager, progress;  // null: no record
        int frames;
        int index, number;
    } cases[] = {
        {"a new game", nullptr, nullptr, 10, 0, 1},
        {"a save from before the number was kept", ManagerRecord(3, 0), nullptr, 10, 3, 4},
        {"a number of a second cycle", ManagerRecord(2, 0), {{"LevelNumber", files + 3}, {"LevelIndex", 2}}, 10, 2,
         files + 3},
        {"a completion that wrapped before its number was kept", ManagerRecord(0, 0),
         {{"LevelNumber", files}, {"LevelIndex", files - 1}}, 10, 0, files + 1},
        {"the last level completed in play", ManagerRecord(files - 1, lastGoal - 1),
         {{"LevelNumber", files}, {"LevelIndex", files - 1}}, 900, 0, files + 1},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder dir;
        if (!c.manager.is_null()) std::ofstream(dir.Path() / "Manager.json") << c.manager.dump();
        if (!c.progress.is_null()) std::ofstream(dir.Path() / "Progress.json") << c.progress.dump();
        nlohmann::json kept;
        {
            platform::Random::Seed(1);
            platform::Runtime runtime;
            std::string error;
            ASSERT_TRUE(testsupport::StartGameScene(runtime, dir.Path(), error)) << error;
            runtime.Run(c.frames);
            Manager* manager = nullptr;
            for (auto& root : runtime.MainScene().Roots())
                if ((manager = root->GetBehaviourInChildren<Manager>())) break;
            ASSERT_NE(manager, nullptr) << c.what;
            EXPECT_EQ(manager->levelIndex(), c.index) << c.what;
            EXPECT_EQ(manager->levelNumber(), c.number) << c.what;
            const Level* level = manager->Object().GetBehaviourInChildren<Level>();
            ASSERT_TRUE(level && level->title()) << c.what;
            EXPECT_EQ(level->title()->Text(), "LEVEL " + std::to_string(c.number)) << c.what;
            runtime.Store()->WaitIdle();
            std::ifstream in(dir.Path() / "Progress.json");
            kept = nlohmann::json::parse(in, nullptr, false);
        }
        EXPECT_EQ(kept["LevelNumber"], c.number) << c.what;
        EXPECT_EQ(kept["LevelIndex"], c.index) << c.what;
    }
}
