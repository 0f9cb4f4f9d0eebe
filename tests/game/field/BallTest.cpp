/*
 * Drops balls into a running field scene and checks what contacts do to their number, speed,
 * gravity and lifetime. Tests spawn a ball, advance the scene by frames or seconds, then read the
 * ball, the level's cash list and the manager's money. Bumpers add to a ball's number, multiplier
 * areas copy the ball, and goals pay its number and remove it. Balls that leave the field or come
 * to rest outside a goal are removed without pay.
 */
#include <gtest/gtest.h>

#include "FieldScene.h"
#include "platform/core/Time.h"

namespace fieldtest {
namespace {

// Every test gets its own scene, named after the running test.
class BallTest : public ::testing::Test {
protected:
    FieldScene scene{::testing::UnitTest::GetInstance()->current_test_info()->name()};

    void SetUp() override {
        // The template has to be registered before Start, and its single nail and bumper are what
        // the bumper test picks by index 0.
        scene.AddLevelTemplate({.shooters = 1, .nails = 1, .sceneBumpers = 1});
        scene.Start(100.0f);  // no volleys during a test
    }

    // A multiplier area of the main scene: a trigger box with its copy count.
    MultipleArea& AddArea(Vec3 position, int ratio) {
        SceneObject& o = scene.AddStaticBox(position, {3, 1, 1}, true);
        auto& area = o.AddBehaviour<MultipleArea>();
        FieldSetter().Int("_addNumberRatio", ratio).Require(area);
        return area;
    }
    static std::string Label(const Ball& b) { return b.Object().FindChild("Label")->GetBehaviour<TextLabel>()->Text(); }
};

TEST_F(BallTest, BumperHitAddsItsNumberShowsThePopupAndTurnsGravityOn) {
    ::Level& level = scene.level();
    Bump& bumper = *level.bumpers()[0];
    // Gives the bumper the number 3 on the level's first nail, so a ball of 5 must leave with 8.
    bumper.Init(&level, nullptr, level.nails()[0].Get(), 3);
    Vec3 at = bumper.Object().Position();
    // Starting 1.5 units above at 6 units per second, the ball meets the bumper within a quarter
    // of a second, well inside the half second simulated.
    Ball& ball = scene.SpawnBall(at + Vec3{0, 1.5f, 0}, 5, {0, -6, 0});
    scene.Seconds(0.5f);
    EXPECT_EQ(ball.currentNumber(), 8);
    EXPECT_EQ(Label(ball), "8");
    // Asserted rather than expected, because the next line dereferences the first child.
    ASSERT_EQ(scene.addNumberTextRoot().ChildCount(), 1u);
    EXPECT_EQ(scene.addNumberTextRoot().Child(0)->GetBehaviour<Text>()->GetText(), "+3") << "the amount added, not the total";
    EXPECT_TRUE(ball.body()->UseGravity());
}

TEST_F(BallTest, FirstContactOfAnyKindSetsTheFixedSpeedAlongTheMotion) {
    // Flying slowly into the level's right wall.
    Ball& ball = scene.SpawnBall({2.5f, 3, 0}, 1, {3, -1, 0});
    // Gravity is off in flight and comes on at the first contact, so it serves as the contact
    // signal below.
    ASSERT_FALSE(ball.body()->UseGravity());
    // Stops on the frame in which contact is seen, before gravity has had time to change the speed
    // much. The limit of 120 frames ends the loop if the wall is missed.
    for (int i = 0; i < 120 && !ball.body()->UseGravity(); ++i) scene.Frames(1);
    ASSERT_TRUE(ball.body()->UseGravity());
    EXPECT_NEAR(ball.body()->Velocity().Length(), 8, 0.3);
    EXPECT_LT(ball.body()->Velocity().y, 0);
}

// The start velocity (9, 12) has length 15. Capping it at 10 scales both components to (6, 8), so
// the direction stays 0.6 and 0.8.
TEST_F(BallTest, SpeedIsCappedEveryPhysicsStepWithoutTurning) {
    Ball& ball = scene.SpawnBall({0, 3, 0}, 1, {9, 12, 0});
    scene.Frames(2);  // one fixed step
    Vec3 v = ball.body()->Velocity();
    EXPECT_NEAR(v.Length(), 10, 1e-3);
    EXPECT_NEAR(v.x / v.Length(), 0.6, 1e-4);
    EXPECT_NEAR(v.y / v.Length(), 0.8, 1e-4);
}

// The ratio counts the copies added, not the total: ratio 2 leaves three balls and ratio 0 only
// the original.
TEST_F(BallTest, AreaCopiesPerRatioWithTheSourcesStateAndNumber) {
    struct Case {
        int ratio;
        size_t balls;
    };
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}}) {
        SCOPED_TRACE(c.ratio);
        // The cases share one scene, so balls left from the previous case would spoil the count.
        for (Ball* b : scene.Balls()) DestroyImmediate(b->Object());
        MultipleArea& area = AddArea({0, 0, 0}, c.ratio);
        Ball& ball = scene.SpawnBall({0, 1.5f, 0}, 6, {0, -5, 0}, true);
        scene.Seconds(0.5f);
        auto balls = scene.Balls();
        ASSERT_EQ(balls.size(), c.balls);
        for (Ball* b : balls) {
            EXPECT_EQ(b->currentNumber(), 6);
            EXPECT_EQ(Label(*b), "6");
            EXPECT_TRUE(b->body()->UseGravity());
            EXPECT_LT(b->body()->Velocity().y, -2);
            EXPECT_NEAR(b->Object().Position().x, ball.Object().Position().x, 1.0f);
        }
        // A leftover area at the same place would copy the next case's ball as well.
        DestroyImmediate(area.Object());
    }
}

// Calls AddBall directly, with both areas far below the ball, so that no real trigger contact
// interferes. Each ball remembers the areas that have copied it, and a copy starts with the area
// it was made in already remembered.
TEST_F(BallTest, AnAreaCopiesABallOnceUntilABumperHitAfterTwoSeconds) {
    MultipleArea& area = AddArea({0, -20, 0}, 1);
    MultipleArea& other = AddArea({0, -30, 0}, 1);
    Ball& ball = scene.SpawnBall({0, 3, 0}, 2);
    ball.AddBall(1, &area);
    ball.AddBall(1, &area);
    ASSERT_EQ(scene.Balls().size(), 2u);
    Ball* copy = scene.Balls()[1];
    copy->AddBall(1, &area);
    EXPECT_EQ(scene.Balls().size(), 2u) << "a copy ignores the area it was made in";
    copy->AddBall(1, &other);
    EXPECT_EQ(scene.Balls().size(), 3u) << "but another area copies it";

    ball.AddNumber(1);  // a hit before 2 s keeps the list
    ball.AddBall(1, &area);
    EXPECT_EQ(scene.Balls().size(), 3u);
    while (ball.timer() < 2.0f) scene.Frames(1);
    // This hit comes after two seconds and clears the remembered areas, so the same area copies
    // the ball again.
    ball.AddNumber(1);
    ball.AddBall(1, &area);
    EXPECT_EQ(scene.Balls().size(), 4u);
    // The newest copy takes the number at the time of copying: 2 plus the two hits of 1.
    EXPECT_EQ(scene.Balls().back()->currentNumber(), 4);
}

TEST_F(BallTest, GoalCreditsOnceAndRemovesTheBall) {
    scene.AddStaticBox({0, -3, 0}, {8, 1, 1}, true, "Goal");
    scene.AddStaticBox({0, -3.2f, 0}, {8, 1, 1}, true, "Goal");  // two goal volumes overlapping
    Amount money = scene.manager().currentMoney();
    Ball& ball = scene.SpawnBall({0, -1, 0}, 7, {0, -6, 0}, true);
    // The reference turns false once the object is destroyed, which tells a ball merely switched
    // off from one that is gone.
    Ref<SceneObject> object(&ball.Object());
    scene.Seconds(0.5f);
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(scene.manager().currentMoney(), money + 7);
    // Overlapping goals touch the ball twice, yet the total is 7 and not 14, so the first goal
    // contact must block later ones.
    EXPECT_EQ(scene.manager().totalMoneyCount(), 7);
    EXPECT_EQ(scene.level().cashList().size(), 1u);
    scene.Seconds(3.0f);
    EXPECT_FALSE(object) << "destroyed 3 s after the goal";
    EXPECT_EQ(scene.manager().currentMoney(), money + 7);
}

TEST_F(BallTest, BallThatLeavesTheFieldIsRemovedWithoutMoney) {
    Amount money = scene.manager().currentMoney();
    Ball& ball = scene.SpawnBall({0, -30, 0}, 5, {0, -10, 0});
    Ref<SceneObject> object(&ball.Object());
    scene.Seconds(1.5f);
    EXPECT_FALSE(object);
    EXPECT_EQ(scene.manager().currentMoney(), money);
    EXPECT_TRUE(scene.level().cashList().empty());
}

// A ball held in one spot outside the goal (here a V pocket of two static blades, as side
// deflectors against a wall can form) leaves the field after resting there for kRestSeconds,
// paying nothing; a ball that keeps moving is left alone however long it flies.
TEST_F(BallTest, ABallRestingOutsideTheGoalLeavesAfterSeveralSecondsWithoutMoney) {
    // The boxes tilt by 45 degrees in opposite directions and meet at the middle, forming the
    // pocket.
    SceneObject& left = scene.AddStaticBox({-0.5f, 0, 0}, {1.6f, 0.2f, 1}, false);
    left.SetRotation(platform::Quat::Euler(0, 0, -45));
    SceneObject& right = scene.AddStaticBox({0.5f, 0, 0}, {1.6f, 0.2f, 1}, false);
    right.SetRotation(platform::Quat::Euler(0, 0, 45));
    const Amount money = scene.manager().currentMoney();
    Ball& caught = scene.SpawnBall({0, 1.5f, 0}, 9, {0, -1, 0}, true);
    Ref<SceneObject> object(&caught.Object());
    // Far from anything, drifting slowly: it never rests.
    Ball& falling = scene.SpawnBall({-3, 20, 0}, 9, {1, 0, 0});
    Ref<SceneObject> flying(&falling.Object());
    // Rest can begin only after the fall, so the ball must still exist half a second before
    // kRestSeconds has passed since spawning. The later check, one second past it, leaves that
    // second for falling and settling.
    scene.Seconds(Ball::kRestSeconds - 0.5f);
    ASSERT_TRUE(object) << "still there before the rest time is up";
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_LT(object->Position().y, 1.0f) << "it fell into the pocket";
    EXPECT_GT(object->Position().y, -0.5f) << "and stays there";
    scene.Seconds(1.5f);
    EXPECT_FALSE(object) << "gone once it rested for the rest time";
    EXPECT_TRUE(flying) << "a ball in flight is not resting";
    EXPECT_EQ(scene.manager().currentMoney(), money);
    EXPECT_EQ(scene.manager().totalMoneyCount(), 0);
    EXPECT_TRUE(scene.level().cashList().empty());
}

}  // namespace
}  // namespace fieldtest
