/*
 * Checks how a level fires, aims, saves and restores, by running it frame by frame in a
 * FieldScene. A typical test adds a level template, starts the manager, sends pointer or key input
 * and then counts or measures the balls under the level's root. Tests of saved state change
 * records in the save folder between two starts and look at what the second start makes of them.
 * One test stands apart and loads altered copies of a level file through the template reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "FieldScene.h"
#include "game/save/GameStore.h"
#include "game/save/SaveNames.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputState.h"
#include "platform/resources/TemplateReader.h"

namespace fieldtest {
namespace {

namespace fs = std::filesystem;

// The scene takes the running test's name, which also names its save folder.
class LevelTest : public ::testing::Test {
protected:
    FieldScene scene{::testing::UnitTest::GetInstance()->current_test_info()->name()};

    // Game time of each frame on which the number of balls grew, over `seconds`.
    std::vector<double> VolleyTimes(float seconds) {
        // Steps one frame at a time, so a volley is dated to the frame that fired it: 3 seconds
        // are 180 steps. The count follows drops as well, so after balls disappear the next volley
        // still shows as growth.
        std::vector<double> times;
        size_t count = scene.ballRoot().ChildCount();
        int frames = static_cast<int>(std::lround(seconds / FieldScene::kFrame));
        for (int i = 0; i < frames; ++i) {
            scene.Frames(1);
            size_t now = scene.ballRoot().ChildCount();
            if (now > count) times.push_back(scene.runtime().Time());
            count = now;
        }
        return times;
    }

    // Three times give at least two gaps to compare. Volleys can fire only on a frame, so a gap
    // may be off by one: 1 / 1.3 s is about 46.2 frames and comes out as 46 or 47.
    static void ExpectSpacing(const std::vector<double>& times, double spacing) {
        ASSERT_GE(times.size(), 3u);
        for (size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[i - 1], spacing, FieldScene::kFrame + 1e-4) << "volley " << i;
    }
};

// The ratio divides the interval while the button is held. It stays 2 as long as interval / 2 is
// above 0.5. At an interval of 1 that gives exactly 0.5, so the rule picks 1.3, but a first play
// keeps 2 until the next start.
TEST_F(LevelTest, FirstPlayKeepsPressingRatioAndTheNextStartSlowsIt) {
    scene.AddLevelTemplate({});
    scene.Start(1.0f);
    EXPECT_FLOAT_EQ(scene.level().shotInterval(), 1.0f);
    EXPECT_FLOAT_EQ(scene.level().shotRatioWhenPressing(), 2.0f);
    ASSERT_TRUE(GameStore::Get()->Exists(SaveNames::kLevel));
    // The button is not released, so the volleys that follow come at the pressed rate, 1.0 / 2 =
    // 0.5 s apart.
    scene.Press(scene.ScreenOf({0, -5, 0}));
    ExpectSpacing(VolleyTimes(3), 0.5);

    scene.Restart();
    // Restart emptied the list of level templates, so the level has to be added again.
    scene.AddLevelTemplate({});
    scene.Start(1.0f);
    EXPECT_FLOAT_EQ(scene.level().shotRatioWhenPressing(), 1.3f);
    scene.Press(scene.ScreenOf({0, -5, 0}));
    ExpectSpacing(VolleyTimes(4), 1.0 / 1.3);
}

// The purchase multiplies the interval, 1.2 * 0.8 = 0.96, then picks the ratio anew. The record is
// read back without running a frame, so the save has to happen inside DecreaseInterval.
TEST_F(LevelTest, SpeedPurchaseAppliesTheRatioRuleAndSaves) {
    scene.AddLevelTemplate({});
    scene.Start(1.2f);
    ::Level& level = scene.level();
    EXPECT_FLOAT_EQ(level.shotRatioWhenPressing(), 2.0f);  // 1.2 / 2 = 0.6 > 0.5
    level.DecreaseInterval(0.8f);
    EXPECT_NEAR(level.shotInterval(), 0.96f, 1e-6);
    EXPECT_FLOAT_EQ(level.shotRatioWhenPressing(), 1.3f);  // 0.96 / 2 = 0.48
    auto record = GameStore::Get()->OpenRead(SaveNames::kLevel);
    ASSERT_TRUE(record);
    EXPECT_NEAR(record->ReadFloat(SaveNames::kShotInterval), 0.96f, 1e-6);
    EXPECT_EQ(record->ReadInt(SaveNames::kMoneyObjectCount), 0);
}

// A saved interval that would fire every frame (0, negative, tiny) or never (huge, not finite
// as JSON can hold it: past a float) is refused like a missing one: the tuning's interval is
// used and a warning names the record and the key.
TEST_F(LevelTest, ASavedShotIntervalOutOfRangeIsRefused) {
    for (const char* value : {"0", "-1.5", "0.0001", "1e39", "86400.0", "\"fast\"", "null"}) {
        // The order matters: the record is replaced after the old runtime is gone and before Start
        // reads it. Each pass overwrites what the previous pass left.
        scene.Restart();
        std::ofstream(scene.saveDir() / "Level.json") << "{\"ShotInterval\":" << value << ",\"MoneyObjectCount\":0}";
        scene.AddLevelTemplate({});
        LogCapture log;
        scene.Start(1.0f);
        EXPECT_FLOAT_EQ(scene.level().shotInterval(), 1.0f) << value;
        EXPECT_TRUE(log.Has(LogLevel::Warning, "\"Level\" key \"ShotInterval\"")) << value;
        // Nothing is pressed here, so the plain interval of 1 s applies. This shows that firing
        // uses the tuning's value too, not just the getter.
        ExpectSpacing(VolleyTimes(4), 1.0);
    }
}

TEST_F(LevelTest, FirstVolleyAfterHalfAnIntervalAndOneVolleyPerFrame) {
    scene.AddLevelTemplate({.shooters = 2});
    scene.Start(1.0f);
    // The first volley is due at 0.5 s. 28 frames end at 0.467 s and 31 frames at 0.517 s, so it
    // falls within the three frames that follow.
    scene.Frames(28);  // 0.467 s
    EXPECT_EQ(scene.ballRoot().ChildCount(), 0u);
    scene.Frames(3);
    EXPECT_EQ(scene.ballRoot().ChildCount(), 2u) << "one ball per shooter";

    // A 3.6 s frame fires one volley; the excess fires on the next frames, one volley each.
    scene.runtime().Frame(3.6f);
    // The long frame brings the time to about 4.12 s, so the volleys of 1.5, 2.5 and 3.5 s are
    // due. With two balls each, the count goes from 2 to 4, 6 and 8 over three frames and then
    // stays, as the next volley is due at 4.5 s.
    for (size_t expected : {4u, 6u, 8u, 8u}) {
        EXPECT_EQ(scene.ballRoot().ChildCount(), expected);
        scene.Frames(1);
    }
}

TEST_F(LevelTest, OnlyShootersWithAnActiveLaunchPointFire) {
    scene.AddLevelTemplate({.shooters = 2});
    scene.Start(1.0f);
    Shooter& second = *scene.level().shooters()[1];
    // The inactive launch point keeps the second shooter silent, so the volley at 0.5 s adds one
    // ball.
    second.initPos->SetActive(false);
    scene.Seconds(0.55f);
    EXPECT_EQ(scene.ballRoot().ChildCount(), 1u);
    // Aimed while hidden, it fires along that aim in the first volley after it shows.
    Vec3 target{-3, -1, 0};
    // The release ends the pressing but keeps the aim, so the next volley comes at the normal
    // interval, at 1.5 s. It adds two balls to the one already there.
    scene.Press(scene.ScreenOf(target));
    scene.Release(scene.ScreenOf(target));
    second.initPos->SetActive(true);
    scene.Seconds(1.0f);
    ASSERT_EQ(scene.ballRoot().ChildCount(), 3u);
    // Shooters fire in list order, so the last child comes from the second one.
    Ball& fromSecond = *scene.ballRoot().Child(2)->GetBehaviour<Ball>();
    Vec3 expected = (target - second.initPos->Position()).Normalized();
    EXPECT_NEAR(Vec3::Dot(fromSecond.body()->Velocity().Normalized(), expected), 1, 1e-3);
}

// Each shooter aims from its own launch point, so the directions differ. For the target (3, -2),
// the first aims along (3, -7.5) from (0, 5.5) and the second along (4, -7.5) from (-1, 5.5).
TEST_F(LevelTest, AimTurnsEveryShooterTowardThePointAndTheBallsFollowIt) {
    scene.AddLevelTemplate({.shooters = 2});
    scene.Start(1.0f);
    ::Level& level = scene.level();
    Vec3 target{3, -2, 0};
    scene.Press(scene.ScreenOf(target));
    EXPECT_TRUE(level.isPressing());
    for (size_t i = 0; i < 2; ++i) {
        Shooter& s = *level.shooters()[i];
        Vec3 expected = (target - s.initPos->Position()).Normalized();
        EXPECT_NEAR(s.shotDirection.x, expected.x, 1e-3) << i;
        EXPECT_NEAR(s.shotDirection.y, expected.y, 1e-3) << i;
        // The model's up axis points away from the target, so its lower end faces along the shot.
        Vec3 up = s.modelRoot->Rotation() * Vec3{0, 1, 0};
        EXPECT_NEAR(up.x, -expected.x, 1e-3) << i;
        EXPECT_NEAR(up.y, -expected.y, 1e-3) << i;
        // The level's own shotDirection is that of the first shooter.
        if (i == 0) {
            EXPECT_NEAR(level.shotDirection().x, expected.x, 1e-3);
            EXPECT_NEAR(level.shotDirection().y, expected.y, 1e-3);
        }
    }
    scene.Release(scene.ScreenOf(target));
    EXPECT_FALSE(level.isPressing());
    scene.Seconds(0.55f);
    auto balls = scene.Balls();
    ASSERT_EQ(balls.size(), 2u);
    for (Ball* b : balls) {
        // Each ball flies straight from its own launch point toward the same world point.
        Vec3 v = b->body()->Velocity();
        // The expected speed is the default shotForce of LevelOptions. With gravity off the path
        // is straight, so the direction to the target can be checked from where the ball is now, a
        // few frames after the shot.
        EXPECT_NEAR(v.Length(), 10, 0.05);
        Vec3 toTarget = (target - b->Object().Position()).Normalized();
        EXPECT_NEAR(Vec3::Dot(v.Normalized(), toTarget), 1, 1e-3);
        EXPECT_FALSE(b->body()->UseGravity());
        EXPECT_EQ(b->currentNumber(), scene.manager().ballNumber());
    }
}

TEST_F(LevelTest, MovingBumperGatesTheMainButton) {
    scene.AddLevelTemplate({.sceneBumpers = 1});
    scene.Start(1.0f);
    ::Level& level = scene.level();
    Bump* bumper = level.bumpers().front().Get();
    // While a bumper is marked as moving, press and drag are ignored, so the aim stays at its
    // starting direction, straight down.
    level.UpdateBumper(bumper, true);
    scene.Press(scene.ScreenOf({3, 0, 0}));
    scene.Drag(scene.ScreenOf({3, 0, 0}));
    EXPECT_FALSE(level.isPressing());
    EXPECT_EQ(level.shotDirection(), (Vec3{0, -1, 0}));

    level.UpdateBumper(bumper, false);
    scene.Press(scene.ScreenOf({3, 0, 0}));
    EXPECT_TRUE(level.isPressing());
    // The move begins in the middle of a press, so the gate has to hold back the release as well.
    level.UpdateBumper(bumper, true);
    scene.Release(scene.ScreenOf({3, 0, 0}));
    EXPECT_TRUE(level.isPressing()) << "a release while a bumper moves is ignored";
    EXPECT_TRUE(level.simulateLine()->Object().ActiveSelf()) << "and does not hide the preview";
}

TEST_F(LevelTest, KeyBFiresOneBallFromTheFirstShooterOnly) {
    scene.AddLevelTemplate({.shooters = 2});
    scene.Start(1.0f);
    ::Level& level = scene.level();
    scene.Press(scene.ScreenOf({-3, 0, 0}));
    scene.Release(scene.ScreenOf({-3, 0, 0}));
    // The event is queued and takes effect in the next frame.
    scene.runtime().Inputs().Push({InputEvent::Type::KeyDown, {}, Key::B});
    scene.Frames(1);
    auto balls = scene.Balls();
    ASSERT_EQ(balls.size(), 1u);
    Vec3 v = balls[0]->body()->Velocity().Normalized();
    EXPECT_NEAR(v.x, level.shotDirection().x, 1e-3);
    EXPECT_NEAR(v.y, level.shotDirection().y, 1e-3);
    Vec3 from = level.shooters()[0]->initPos->Position();
    // After one frame at speed 10 the ball has gone about 0.17, so a limit of 0.3 tells its launch
    // point from the second shooter's, 1 unit away.
    EXPECT_LT((balls[0]->Object().Position() - from).Length(), 0.3f);
    // The timer is untouched: the first volley still comes at half an interval.
    scene.Frames(27);
    // 28 frames have run in all, 0.467 s, so only the ball of the key is there. At 31 frames the
    // first volley has added one ball per shooter.
    EXPECT_EQ(scene.ballRoot().ChildCount(), 1u);
    scene.Frames(3);
    EXPECT_EQ(scene.ballRoot().ChildCount(), 3u);
}

// Slot records share one numbering: nails count from 0 and boxes from 20, so Bumper(21) belongs to
// box 1. The first start writes a record for each scene bumper, and later starts follow the
// records.
TEST_F(LevelTest, RestoredLevelUsesSavedSlotsOnly) {
    const LevelOptions options{.nails = 2, .boxes = 2, .sceneBumpers = 2};
    scene.AddLevelTemplate(options);
    scene.Start(1.0f);
    ASSERT_EQ(scene.level().bumpers().size(), 2u);
    EXPECT_TRUE(GameStore::Get()->Exists(SaveNames::Bumper(0)));
    EXPECT_TRUE(GameStore::Get()->Exists(SaveNames::Bumper(1)));

    // The bumper of nail 1 was merged away: its scene bumper is not needed at the next start.
    GameStore::Get()->Delete(SaveNames::Bumper(1));
    scene.Restart();
    scene.AddLevelTemplate(options);
    scene.Start(1.0f);
    ASSERT_EQ(scene.level().bumpers().size(), 1u);
    EXPECT_EQ(scene.level().bumpers()[0]->Object().Name(), "SceneBumper0");
    EXPECT_FALSE(scene.level().Object().FindChild("SceneBumper1")->ActiveSelf());

    // Two bought bumpers wait in the tray: the spare scene bumper takes box 0, box 1 gets a new copy.
    for (int index : {20, 21})
        GameStore::Get()->OpenWrite(SaveNames::Bumper(index)).Write(SaveNames::kPosition, Vec3{0, -6, 0}).Write(SaveNames::kCurrentNumber, index - 12).Commit();
    // The records written above give box 0 the number 20 - 12 = 8 and box 1 the number 9, which is
    // checked below.
    scene.Restart();
    scene.AddLevelTemplate(options);
    scene.Start(1.0f);
    ::Level& level = scene.level();
    // The list holds the nails' bumpers first and then the boxes' in order: the one on nail 0, the
    // spare in box 0, the new copy in box 1.
    ASSERT_EQ(level.bumpers().size(), 3u);
    EXPECT_EQ(level.bumpers()[0]->parentNail(), level.nails()[0].Get());
    Bump& spare = *level.bumpers()[1];
    Bump& bought = *level.bumpers()[2];
    EXPECT_EQ(spare.Object().Name(), "SceneBumper1");
    EXPECT_EQ(spare.containerBox(), level.boxes()[0].Get());
    EXPECT_EQ(bought.Object().Parent()->Name(), "BumperRoot");
    EXPECT_EQ(bought.containerBox(), level.boxes()[1].Get());
    EXPECT_EQ(level.boxes()[1]->havingBumper(), &bought);
    EXPECT_EQ(bought.currentNumber(), 9);
    EXPECT_TRUE(bought.collider()->IsTrigger()) << "a bumper set up in a box lets balls through";
    EXPECT_EQ(level.nails()[1]->index(), 1);
    EXPECT_EQ(level.boxes()[1]->index(), 21);
    EXPECT_EQ(level.simulateLine()->bumpersInPhysicsScene().size(), 3u);
}

// The "Level" record lost (or damaged and set aside) while slot records remain: the slots are
// restored as they were and the template bumpers are not laid over them again.
TEST_F(LevelTest, SlotRecordsWithoutTheLevelRecordAreRestoredNotReplacedByTheTemplate) {
    const LevelOptions options{.nails = 2, .boxes = 1, .sceneBumpers = 2};
    scene.AddLevelTemplate(options);
    scene.Start(1.0f);
    // The two template bumpers were merged into one of 64 on nail 0.
    GameStore::Get()->Delete(SaveNames::Bumper(1));
    GameStore::Get()->OpenWrite(SaveNames::Bumper(0)).Write(SaveNames::kPosition, Vec3{}).Write(SaveNames::kCurrentNumber, 64).Commit();
    for (const char* level : {"", "{\"ShotInterval\":"}) {
        scene.Restart();
        // The start before this one saved a Level record, so it has to be removed in each pass
        // before the next Start.
        fs::remove(scene.saveDir() / "Level.json");
        // An unfinished JSON object cannot be parsed, which makes it a damaged record.
        if (*level) std::ofstream(scene.saveDir() / "Level.json") << level;
        scene.AddLevelTemplate(options);
        LogCapture log;
        scene.Start(1.0f);
        ::Level& restored = scene.level();
        ASSERT_EQ(restored.bumpers().size(), 1u) << level;
        EXPECT_EQ(restored.bumpers()[0]->currentNumber(), 64) << level;
        EXPECT_FALSE(restored.Object().FindChild("SceneBumper1")->ActiveSelf()) << level;
        EXPECT_FALSE(GameStore::Get()->Exists(SaveNames::Bumper(1))) << level;
        EXPECT_EQ(GameStore::Get()->OpenRead(SaveNames::Bumper(0))->ReadInt(SaveNames::kCurrentNumber), 64);
        EXPECT_TRUE(log.Has(LogLevel::Warning, "bumper records remain")) << level;
    }
}

// A shooter keeps its unlock under its object's name: a level file whose shooter is named like
// another record (or another shooter) is refused at load, naming the file and the shooter.
TEST(LevelFileTest, AShooterNamedLikeAnotherRecordIsRefused) {
    platform::Runtime runtime;
    std::ifstream in(fs::path(CASHFALL_ASSET_DIR) / "levels" / "Level1.json");
    const std::string shipped(std::istreambuf_iterator<char>(in), {});
    // Without this name in the file the replacement below would change nothing, and the cases
    // would test the unaltered level.
    ASSERT_NE(shipped.find("\"Shooter2\""), std::string::npos);
    struct Case {
        const char* name;
        bool refused;
    };
    // Names are compared without regard to case, so "manager" and "LEVEL" are refused. The number
    // has to match as written: "Nail_3" is a record's name, while "Nail_03" is not and is
    // accepted.
    for (const Case& c : {Case{"Manager", true}, Case{"Level", true}, Case{"Nail_3", true}, Case{"Bumper_21", true},
                          Case{"Shooter0", true}, Case{"Progress", true}, Case{"Earnings", true}, Case{"Settings", true},
                          Case{"manager", true}, Case{"LEVEL", true}, Case{"nail_3", true}, Case{"BUMPER_0", true},
                          Case{"shooter0", true}, Case{"Nail_03", false}, Case{"Cannon", false}}) {
        std::string text = shipped;
        // Replaces each occurrence, so references to the shooter in the file change along with its
        // name. The search goes on from the place just replaced and ends because none of the new
        // names contains "Shooter2".
        for (size_t at = text.find("Shooter2"); at != std::string::npos; at = text.find("Shooter2", at))
            text.replace(at, 8, c.name);
        std::string error;
        auto level = platform::TemplateReader::Read(nlohmann::ordered_json::parse(text), "levels/Probe.json", error);
        EXPECT_EQ(!level, c.refused) << c.name << ": " << error;
        if (!c.refused) continue;
        EXPECT_NE(error.find("levels/Probe.json"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("\"") + c.name + "\""), std::string::npos) << error;
    }
}

// Start has already initialised the level once. If Init appended to its lists, this second call
// would leave four nails and four bumpers, and the preview would hold each bumper twice.
TEST_F(LevelTest, SecondInitStartsFromEmptyLists) {
    scene.AddLevelTemplate({.nails = 2, .sceneBumpers = 2});
    scene.Start(1.0f);
    ::Level& level = scene.level();
    level.Init(&scene.manager(), scene.manager().playerData());
    EXPECT_EQ(level.nails().size(), 2u);
    EXPECT_EQ(level.bumpers().size(), 2u);
    EXPECT_EQ(level.simulateLine()->bumpersInPhysicsScene().size(), 2u);
}

// Nail 20 would share the number of the first box, so its bumper would be saved as Bumper(20), the
// tray's first record. The last check shows that no such record is written.
TEST_F(LevelTest, NailsBeyondTwentyAreRefusedSoTheyCannotOverwriteTrayRecords) {
    scene.AddLevelTemplate({.nails = 21, .sceneBumpers = 21});
    LogCapture log;
    scene.Start(1.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, "has 21 nails; only the first 20 are used"), 1);
    EXPECT_EQ(scene.level().nails().size(), 20u);
    EXPECT_FALSE(GameStore::Get()->Exists(SaveNames::Bumper(20)));
}

}  // namespace
}  // namespace fieldtest
