#include <gtest/gtest.h>

#include "game/economy/ManagerScene.h"
#include "game/save/GameStore.h"
#include "game/save/SaveNames.h"

using namespace economytest;

namespace {

class SaveRecordsTest : public ManagerScene {};

TEST_F(SaveRecordsTest, ProgressIsWrittenRecordByRecordAndRestored) {
    StartAndPlay(Tuning({{"initMoney", 2000}}));
    Manager& m = *s->manager;
    m.AddBumper();
    m.AddBumper();
    m.AddSpeed();
    s->manager->Unlock(*CurrentLevel()->nails().front());
    s->manager->Unlock(*CurrentLevel()->shooters().front());
    m.AddMoney(3);

    EXPECT_EQ(RecordNames(),
              (std::vector<std::string>{"Bumper_20", "Bumper_21", "Level", "Manager", "Nail_0", "Progress", "S1"}));
    EXPECT_EQ(FileText("Progress"), std::optional<std::string>("{\"LevelNumber\":1,\"LevelIndex\":0}"));
    // 2000 − 50 − 100 (bumpers) − 50 (speed) − 100 (nail) − 500 (shooter) + 3.
    EXPECT_EQ(FileText("Manager"), ManagerRecord(1203, 3, 1, 2, 1, 1, 0, 3));
    EXPECT_EQ(FileText("Level"), std::optional<std::string>("{\"ShotInterval\":900.0,\"MoneyObjectCount\":0}"));
    const std::string bumper = "{\"Position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"CurrentNumber\":2}";
    EXPECT_EQ(FileText("Bumper_20"), bumper);
    EXPECT_EQ(FileText("Bumper_21"), bumper);
    EXPECT_EQ(FileText("Nail_0"), std::optional<std::string>("{\"Nail_0\":true}"));
    EXPECT_EQ(FileText("S1"), std::optional<std::string>("{\"S1\":true}"));

    Start();
    Manager& again = *s->manager;
    EXPECT_EQ(again.currentMoney(), 1203);
    EXPECT_EQ(again.bumperCountLevel(), 3);
    EXPECT_EQ(again.speedLevel(), 2);
    EXPECT_EQ(again.unlockBumperBoxCount(), 1);
    EXPECT_EQ(again.unlockShooterCount(), 1);
    EXPECT_EQ(again.totalMoneyCount(), 3);
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->emptyBoxIndex(), -1);
    EXPECT_FLOAT_EQ(level->shotInterval(), 900.0f);
    EXPECT_TRUE(level->nails().front()->isUnlock());
    EXPECT_TRUE(level->shooters().front()->isUnlock());
    // The restored unlock counts price the next unlocks: list {100, 300} and {500}.
    Run(kSlideIn);
    again.UnlockBumperBox();
    again.UnlockShooter();
    EXPECT_EQ(again.currentMoney(), 1203 - 300 - 500);
}

// A bumper number below 1 or beyond 64 bits is refused, not wrapped: the bumper starts from the
// level's starting number and a warning names the record and the key.
TEST_F(SaveRecordsTest, ABumperNumberOutOfRangeIsRefused) {
    WriteRecord("Manager", ManagerRecord(0, 3, 1, 1, 0, 0, 1, 0));
    WriteRecord("Level", "{\"ShotInterval\":1000.0,\"MoneyObjectCount\":0}");
    WriteRecord("Bumper_20", "{\"Position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"CurrentNumber\":-3}");
    WriteRecord("Bumper_21", "{\"Position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"CurrentNumber\":9223372036854775808}");
    LogCapture log;
    Start();
    std::vector<Amount> numbers;
    for (const auto& b : CurrentLevel()->bumpers()) numbers.push_back(b->currentNumber());
    // The starting number 2 times the ratio 4 of level index 1.
    EXPECT_EQ(numbers, (std::vector<Amount>{8, 8}));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "\"Bumper_20\" key \"CurrentNumber\""));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "\"Bumper_21\" key \"CurrentNumber\""));
}

// A damaged "Manager" starts a new game at level index 0; the records of the level that was in
// play are set aside with it, never deleted, so level 1 does not take another level's bumpers,
// unlocks and interval.
TEST_F(SaveRecordsTest, ADamagedManagerRecordSetsTheLevelRecordsAsideToo) {
    StartAndPlay(Tuning({{"initMoney", 2000}}));
    s->manager->AddBumper();
    s->manager->AddSpeed();
    s->manager->Unlock(*CurrentLevel()->nails().front());
    s->manager->Unlock(*CurrentLevel()->shooters().front());
    // An orphan slot record of a level with more nails is set aside as well.
    WriteRecord("Bumper_7", "{\"Position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"CurrentNumber\":4}");
    const auto level = FileText("Level");
    ASSERT_EQ(RecordNames(), (std::vector<std::string>{"Bumper_20", "Bumper_7", "Level", "Manager", "Nail_0", "Progress", "S1"}));

    s.reset();
    WriteRecord("Manager", "{\"CurrentMoney\":12");
    LogCapture log;
    StartAndPlay();
    Manager& m = *s->manager;
    EXPECT_EQ(m.levelIndex(), 0);
    EXPECT_EQ(CurrentLevel()->emptyBoxIndex(), 0);
    EXPECT_FALSE(CurrentLevel()->nails().front()->isUnlock());
    EXPECT_FALSE(CurrentLevel()->shooters().front()->isUnlock());
    EXPECT_FLOAT_EQ(CurrentLevel()->shotInterval(), 1000.0f);
    s->runtime->Store()->WaitIdle();  // the writer moves the files aside in its own time
    for (const char* name : {"Manager", "Level", "Bumper_20", "Bumper_7", "Nail_0", "S1", "Progress"})
        EXPECT_TRUE(fs::exists(dir / (std::string(name) + ".json.damaged"))) << name;
    std::ifstream kept(dir / "Level.json.damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), *level);
    EXPECT_TRUE(log.Has(LogLevel::Error, "\"Bumper_20\""));
    // The new game's own "Level"; "Manager" follows at the first refresh during play.
    EXPECT_EQ(RecordNames(), (std::vector<std::string>{"Level", "Progress"}));
}

// Slot records of slots this level does not have (its one nail, its two boxes) are deleted by
// the completion reset too, so a later level with more nails or boxes does not find them.
TEST_F(SaveRecordsTest, TheCompletionResetDeletesOrphanSlotRecords) {
    const std::string bumper = "{\"Position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"CurrentNumber\":4}";
    for (const char* orphan : {"Bumper_3", "Bumper_19", "Bumper_23", "Bumper_39"}) WriteRecord(orphan, bumper);
    StartAndPlay(Tuning({{"_goalMoney", {100, 1000}}}));
    EXPECT_EQ(CurrentLevel()->bumpers().size(), 0u);
    s->manager->AddMoney(100);
    Run(kCompletion + 0.1f);
    EXPECT_EQ(RecordNames(), (std::vector<std::string>{"Manager", "Progress"}));
}

TEST_F(SaveRecordsTest, AShooterNamedToLeaveTheSaveFolderIsRefused) {
    const std::string escape = "cashfall-escape-" + std::to_string(getpid());
    shooterName = "../" + escape;
    fs::remove(dir.parent_path() / (escape + ".json"));
    LogCapture log;
    StartAndPlay(Tuning({{"initMoney", 1000}}));
    // Restoring the shooter reads its record: the name is refused there first.
    EXPECT_EQ(log.Count(LogLevel::Error, "save record name refused: \"../" + escape + "\""), 1);
    s->manager->Unlock(*CurrentLevel()->shooters().front());
    EXPECT_EQ(s->manager->currentMoney(), 500);
    EXPECT_FALSE(fs::exists(dir.parent_path() / (escape + ".json")));
    EXPECT_EQ(log.Count(LogLevel::Error, "save record name refused: \"../" + escape + "\""), 2);
    EXPECT_EQ(RecordNames(), (std::vector<std::string>{"Level", "Manager", "Progress"}));
}

TEST_F(SaveRecordsTest, WithoutAStoreTheGamePlaysAndWritesNothing) {
    s = std::make_unique<Session>();
    s->runtime = std::make_unique<Runtime>();
    ASSERT_EQ(GameStore::Get(), nullptr);
    SceneObject& obj = s->runtime->MainScene().CreateObject("Manager");
    obj.SetActive(false);
    auto& m = obj.AddBehaviour<Manager>();
    std::string error;
    m.SetPlayerData(PlayerData::FromJson(Tuning({{"initMoney", 60}}), "test tuning", error));
    obj.SetActive(true);
    Run(kSlideIn);
    ASSERT_EQ(m.state(), State::Game);
    m.AddMoney(5);
    EXPECT_EQ(m.currentMoney(), 65);
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
