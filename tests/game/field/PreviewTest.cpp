/*
 * Checks the aiming forecast: the row of markers that appears on a press and shows where the ball
 * will go. The forecast runs in a physics scene of its own, which holds copies of the level's wall
 * and bumpers, so the tests compare the markers with plain geometry, with a real ball and with the
 * state of those copies. A test adds its level templates, starts the scene and then presses at a
 * world point turned into screen coordinates. Markers are read after the press, because the press
 * is what computes them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FieldScene.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace fieldtest {
namespace {

class PreviewTest : public ::testing::Test {
protected:
    // The running test's name is already known here, since GoogleTest sets the current test before
    // it constructs the fixture.
    FieldScene scene{::testing::UnitTest::GetInstance()->current_test_info()->name()};

    std::vector<Vec3> Markers() const {
        std::vector<Vec3> out;
        // Null and switched-off entries are skipped, so the result holds the markers in use, still
        // in forecast order.
        for (auto& m : scene.preview().forecastPoints())
            if (m && m->ActiveSelf()) out.push_back(m->Position());
        return out;
    }
    // Needs a started level with at least one shooter; the index is not checked.
    Vec3 LaunchPoint() const { return scene.level().shooters()[0]->initPos->Position(); }
    // Largest distance of a marker from the straight line of the aim.
    float LargestBend(Vec3 target) const {
        // Splits each marker's offset into a part along the aim and a rest, and keeps the longest
        // rest. With the aim (0, -1, 0) and an offset of (0.6, -2, 0), the part along the aim is
        // 2, the rest is (0.6, 0, 0) and the bend is 0.6. Without markers the result is 0.
        Vec3 from = LaunchPoint();
        Vec3 dir = (target - from).Normalized();
        float worst = 0;
        for (Vec3 p : Markers()) {
            Vec3 d = p - from;
            worst = std::max(worst, (d - dir * Vec3::Dot(d, dir)).Length());
        }
        return worst;
    }
};

TEST_F(PreviewTest, ShotIntoEmptySpaceGivesEvenlySpacedMarkersOnTheAimLine) {
    scene.AddLevelTemplate({.forecastPoints = 10, .sampleInterval = 3});
    scene.Start(100.0f);
    EXPECT_TRUE(Markers().empty()) << "no markers before the first aim";
    Vec3 target{2, -2, 0};
    scene.Press(scene.ScreenOf(target));
    auto markers = Markers();
    ASSERT_EQ(markers.size(), 10u);
    Vec3 dir = (target - LaunchPoint()).Normalized();
    // With a fixed step of 0.02 s, for example, this gives 10 * 3 * 0.02 = 0.6 between markers,
    // and the tenth would lie 6 from the launch point.
    float step = 10 * 3 * scene.runtime().FixedDeltaTime();  // shot speed x steps per marker
    for (size_t i = 0; i < markers.size(); ++i) {
        // The i + 1 is there because the first marker lies one whole interval away from the launch
        // point, not on it.
        Vec3 expected = LaunchPoint() + dir * (step * static_cast<float>(i + 1));
        EXPECT_NEAR(markers[i].x, expected.x, 1e-3) << i;
        EXPECT_NEAR(markers[i].y, expected.y, 1e-3) << i;
    }
    EXPECT_TRUE(scene.preview().Object().ActiveInHierarchy());
    EXPECT_TRUE(scene.runtime().AutoSimulation()) << "the main world steps again after the forecast";

    scene.Release(scene.ScreenOf(target));
    EXPECT_FALSE(scene.preview().Object().ActiveSelf());
    // Asked through the hierarchy: hiding the parent object is enough, whatever a marker's own
    // flag says.
    for (auto& m : scene.preview().forecastPoints()) EXPECT_FALSE(m->ActiveInHierarchy());
}

TEST_F(PreviewTest, MarkerCountAndSpacingEdges) {
    scene.AddLevelTemplate({.forecastPoints = 0});
    scene.Start(100.0f);
    // Hidden first, so that the check after the press proves that the press itself shows the
    // preview.
    scene.preview().Hide();
    scene.Press(scene.ScreenOf({0, -5, 0}));
    EXPECT_TRUE(scene.preview().Object().ActiveSelf()) << "shown even with no markers";
    EXPECT_TRUE(Markers().empty());

    scene.Restart();
    scene.AddLevelTemplate({.forecastPoints = 4, .sampleInterval = 0});
    scene.Start(100.0f);
    scene.Press(scene.ScreenOf({0, -5, 0}));
    auto markers = Markers();
    ASSERT_EQ(markers.size(), 4u);
    // An interval of 0 steps means no travel between markers, so all four must sit on the launch
    // point instead of being dropped.
    for (Vec3 p : markers) EXPECT_NEAR((p - LaunchPoint()).Length(), 0, 1e-4);
}

TEST_F(PreviewTest, ForecastBendsOffABumperCopyAndFallsAfterwards) {
    scene.AddLevelTemplate({.nails = 1, .sceneBumpers = 1, .forecastPoints = 30});
    scene.Start(100.0f);
    Vec3 bumper = scene.level().bumpers()[0]->Object().Position();
    scene.Press(scene.ScreenOf(bumper));
    EXPECT_GT(LargestBend(bumper), 0.5f);
    auto markers = Markers();
    // Must stop the test on failure, because the next check reads the last two markers by index.
    ASSERT_EQ(markers.size(), 30u);
    EXPECT_LT(markers.back().y, markers[markers.size() - 2].y) << "falling with gravity at the end";
    EXPECT_EQ(scene.preview().bumpersInPhysicsScene().size(), 1u);
}

TEST_F(PreviewTest, RealShotFollowsTheForecast) {
    scene.AddLevelTemplate({.nails = 1, .sceneBumpers = 1, .forecastPoints = 15});
    scene.Start(1.0f);
    // Frames of exactly one fixed step keep frames and physics steps in a one-to-one count, which
    // the comparison below relies on.
    const float step = scene.runtime().FixedDeltaTime();
    Vec3 bumper = scene.level().bumpers()[0]->Object().Position();
    scene.Press(scene.ScreenOf(bumper + Vec3{0.3f, 0, 0}));
    // Kept as a copy taken before the ball exists, so the real shot is measured against the
    // forecast made at the press.
    std::vector<Vec3> markers = Markers();
    ASSERT_EQ(markers.size(), 15u);
    ASSERT_GT(LargestBend(bumper + Vec3{0.3f, 0, 0}), 0.5f) << "the shot glances off the bumper";

    // One physics step per frame: after 3 (i + 1) frames the ball is where marker i is.
    while (scene.Balls().empty()) scene.runtime().Frame(step);
    Ball& ball = *scene.Balls()[0];
    for (size_t i = 0; i < markers.size(); ++i) {
        // The runs add up: marker 0 is compared after 3 frames, marker 4 after 15 and marker 14
        // after 45. An extra frame anywhere in the loop would shift each later comparison.
        scene.runtime().Run(3, step);
        EXPECT_NEAR((ball.Object().Position() - markers[i]).Length(), 0, 0.05f) << "marker " << i;
    }
}

TEST_F(PreviewTest, BumperBoughtDuringPlayDeflectsTheNextForecast) {
    scene.AddLevelTemplate({.nails = 1, .boxes = 1, .forecastPoints = 15});
    scene.Start(100.0f);
    ::Level& level = scene.level();
    Vec3 nail = level.nails()[0]->Object().Position();
    scene.Press(scene.ScreenOf(nail));
    // The baseline for the last check: the same aim must run straight now and bend once the bumper
    // sits on the nail.
    EXPECT_LT(LargestBend(nail), 1e-3f) << "nothing on the nail yet";

    level.CreateBumper();
    ASSERT_EQ(level.bumpers().size(), 1u);
    ASSERT_EQ(scene.preview().bumpersInPhysicsScene().size(), 1u);
    Bump& copy = *scene.preview().bumpersInPhysicsScene()[0];
    EXPECT_TRUE(copy.collider()->IsTrigger()) << "a bumper in its box lets the forecast through";
    EXPECT_EQ(copy.Object().GetScene(), scene.preview().simulationScene());

    // The player puts it on the nail.
    Bump& bought = *level.bumpers()[0];
    // Init moves the bumper to the nail between the two UpdateBumper calls, true before and false
    // after. The next press must then find a solid copy at the nail instead of the trigger seen
    // above.
    level.UpdateBumper(&bought, true);
    bought.Init(&level, nullptr, level.nails()[0].Get(), -1);
    level.UpdateBumper(&bought, false);
    scene.Press(scene.ScreenOf(nail));
    EXPECT_GT(LargestBend(nail), 0.5f);
}

TEST_F(PreviewTest, CopyFollowsABumperThatGlidesBackAfterRelease) {
    scene.AddLevelTemplate({.nails = 1, .sceneBumpers = 1});
    scene.Start(100.0f);
    Bump& bumper = *scene.level().bumpers()[0];
    // Taken before the drag, as the bumper itself and its copy must both end up here again.
    Vec3 rest = bumper.Object().Position();
    PointerEventData e;
    e.position = scene.ScreenOf(rest);
    bumper.OnColliderPress(e);
    e.position = scene.ScreenOf({2, 3, 0});
    bumper.OnColliderDrag(e);
    bumper.OnColliderRelease(e);  // over nothing: it glides back
    // The glide takes place over frames, so time has to pass before either position is compared.
    scene.Seconds(0.3f);
    ASSERT_NEAR((bumper.Object().Position() - rest).Length(), 0, 1e-3);
    Vec3 copy = scene.preview().bumpersInPhysicsScene()[0]->Object().Position();
    EXPECT_NEAR((copy - rest).Length(), 0, 1e-3);
    EXPECT_FALSE(scene.level().isMovingBumper());
}

TEST_F(PreviewTest, UpdateBumperWarnsAboutMissingAndForeignBumpers) {
    scene.AddLevelTemplate({.nails = 1, .sceneBumpers = 1});
    scene.Start(100.0f);
    Bump& stray = Instantiate(*scene.bumperTemplate(), nullptr);
    stray.Object().SetName("Stray");
    // Starts capturing after the level is set up, so the counts cover just the two calls below.
    LogCapture log;
    scene.level().MirrorBumper(nullptr);
    scene.level().MirrorBumper(&stray);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Bumper is null"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Bumper not in _bumpersInGameScene: Stray"), 1);
    // Neither refused call may add or drop a copy; the one left belongs to the scene's own bumper.
    EXPECT_EQ(scene.preview().bumpersInPhysicsScene().size(), 1u);
}

TEST_F(PreviewTest, WallCopyIsInvisibleHasNoBodiesAndFollowsTheWall) {
    scene.AddLevelTemplate({.wallBody = true});
    scene.Start(100.0f);
    SceneObject& copy = *scene.preview().wallCopy();
    EXPECT_EQ(copy.GetScene(), scene.preview().simulationScene());
    EXPECT_EQ(scene.preview().simulationScene()->Name(), "PhsyicsSimulationScene");
    for (Renderer* r : copy.GetBehavioursInChildren<Renderer>(true)) EXPECT_FALSE(r->Enabled());
    SceneObject& left = *copy.FindChild("Left");
    EXPECT_EQ(left.GetBehaviour<Rigidbody>(), nullptr);
    SceneObject& realLeft = *scene.level().Object().FindPath("Wall/Left");
    // The copied part points at the real wall part, which is how later moves of the wall reach the
    // preview scene.
    EXPECT_EQ(left.GetBehaviour<SyncTransform>()->target.Get(), &realLeft);
    EXPECT_NE(realLeft.GetBehaviour<Rigidbody>(), nullptr) << "the level's own wall keeps its body";

    realLeft.SetPosition({-3, 1, 0});
    realLeft.SetLocalScale({1, 2, 1});
    // The copy catches up while frames run, not at the moment the setters are called.
    scene.Frames(2);
    EXPECT_NEAR((left.Position() - Vec3{-3, 1, 0}).Length(), 0, 1e-4);
    EXPECT_EQ(left.LocalScale(), (Vec3{1, 2, 1}));
}

TEST_F(PreviewTest, AfterALevelChangeThePreviewWorldHoldsOnlyTheNewLevel) {
    scene.AddLevelTemplate({.nails = 1, .sceneBumpers = 1, .wallX = 2.5f, .name = "Level0"});
    scene.AddLevelTemplate({.nails = 1, .sceneBumpers = 1, .wallX = 4, .forecastPoints = 20, .name = "Level1"});
    scene.Start(100.0f);
    // Remembered to show that the second level reuses this scene instead of making another.
    Scene* world = scene.preview().simulationScene();
    scene.Seconds(0.5f);
    scene.manager().Complete();
    // The limit of 600 frames turns a level that never arrives into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 600 && scene.level().Object().Name() != "Level1"; ++i) scene.Frames(1);
    ASSERT_EQ(scene.level().Object().Name(), "Level1");
    scene.Seconds(0.5f);  // slid in
    EXPECT_EQ(scene.preview().simulationScene(), world) << "the preview scene is found again";

    // Counts wall copies by their "Left" child and passes over roots already being destroyed. The
    // root count after it has no such exception, so leftovers of the old level fail there.
    int walls = 0;
    for (auto& root : world->Roots())
        if (!root->Internal_Destroying() && root->FindChild("Left")) ++walls;
    EXPECT_EQ(walls, 1);
    EXPECT_EQ(world->Roots().size(), 3u) << "the new level's wall copy, bumper copy and probe only";

    // Shot sideways: the old level's walls at 2.5 would stop the probe; the new ones at 4 do.
    Vec3 target = LaunchPoint() + Vec3{5, 0, 0};
    scene.Press(scene.ScreenOf(target));
    // Starts far to the left, so a forecast without markers fails the lower limit instead of
    // passing.
    float reach = -100;
    for (Vec3 p : Markers()) reach = std::max(reach, p.x);
    EXPECT_GT(reach, 3.0f);
    EXPECT_LT(reach, 3.8f);

    // The new level was set up while it slid in; its bumper copy deflects where the bumper is now.
    Vec3 bumper = scene.level().bumpers()[0]->Object().Position();
    scene.Press(scene.ScreenOf(bumper));
    EXPECT_GT(LargestBend(bumper), 0.5f);
}

}  // namespace
}  // namespace fieldtest
