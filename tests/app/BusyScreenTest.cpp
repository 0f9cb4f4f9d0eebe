// The shipped game scene stays readable when it gets busy: the LEVEL COMPLETE banner grows and
// shrinks with its tween, the cash pile stays below the goal line, ball labels fit their balls,
// popups stay inside the walls without covering each other, and leave with their level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/bumpers/Bump.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Ball.h"
#include "game/field/Level.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/OffscreenFrame.h"
#include "support/GameSceneStart.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class BusyScreen : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    fs::path saves = temp / "saves";
    std::unique_ptr<platform::Runtime> rt;
    platform::SceneObject* root = nullptr;
    Manager* manager = nullptr;
    Level* level = nullptr;

    void TearDown() override {
        if (rt && rt->Store()) rt->Store()->WaitIdle();
        rt.reset();
    }

    // The game on level `index` (0 is level 1) with the longest shot interval a save may hold, so
    // that no ball flies unless the test makes one (a longer one is refused for the default).
    void Start(int index) {
        fs::remove_all(saves);
        fs::create_directories(saves);
        std::ofstream(saves / "Manager.json")
            << R"({"CurrentMoney":0,"BumperCountLevel":1,"BallNumberLevel":1,"ShotSpeedLevel":1,"UnlockBumperBoxCount":0,)"
            << R"("UnlockShooterCount":0,"LevelIndex":)" << index << R"(,"TotalMoney":0})";
        std::ofstream(saves / "Level.json")
            << R"({"ShotInterval":)" << PlayerData::kMaxShotInterval << R"(,"MoneyObjectCount":0})";
        rt = std::make_unique<platform::Runtime>();
        std::string error;
        root = testsupport::StartGameScene(*rt, saves, error);
        ASSERT_TRUE(root) << error;
        rt->Run(30);
        // A press hides the start panel.
        rt->Inputs().Push({platform::InputEvent::Type::PointerDown, {270, 400}, platform::Key::None});
        rt->Run(2);
        rt->Inputs().Push({platform::InputEvent::Type::PointerUp, {270, 400}, platform::Key::None});
        rt->Run(2);
        manager = root->GetBehaviourInChildren<Manager>();
        level = root->GetBehaviourInChildren<Level>();
        ASSERT_TRUE(manager && level);
    }

    // A ball of the level's template; held still (switched off) so that it stays where the test
    // puts it and never reaches the goal by itself.
    Ball& BallAt(platform::Vec3 p, int number) {
        level->CreateBall(p, {0, -1, 0});
        platform::SceneObject* balls = level->Object().FindPath("BallRoot");
        Ball* ball = balls->Child(balls->ChildCount() - 1)->GetBehaviour<Ball>();
        ball->Init(level, number);
        ball->Object().SetActive(false);
        return *ball;
    }

    platform::SceneObject& Goal() {
        for (platform::BoxCollider* c : level->Object().GetBehavioursInChildren<platform::BoxCollider>())
            if (c->Object().Tag() == "Goal") return c->Object();
        ADD_FAILURE() << "no goal";
        return level->Object();
    }
};

// Width in pixels of the banner's yellow in the rows it occupies.
int BannerWidth(const platform::OffscreenFrame& frame) {
    int lo = INT_MAX, hi = -1;
    for (int y = 560; y < 640; ++y)
        for (int x = 0; x < 540; ++x) {
            auto p = frame.Pixel(x, y);
            if (p[0] > 220 && p[1] > 190 && p[1] < 245 && p[2] > 80 && p[2] < 170) lo = std::min(lo, x), hi = std::max(hi, x);
        }
    return hi < 0 ? 0 : hi - lo + 1;
}

TEST_F(BusyScreen, TheCompleteBannerGrowsAndShrinksWithItsTween) {
    Start(0);
    platform::OffscreenFrame frame(540, 960);
    const float full = frame.GetPainter().MeasureText("LEVEL COMPLETE!", 54, true).x;
    manager->AddMoney(manager->playerData()->LevelGoalMoney(0));
    std::vector<int> widths;
    for (int i = 0; i < 4 * 60 && widths.size() < 400; ++i) {
        rt->Frame(1.0f / 60);
        frame.Render();
        widths.push_back(BannerWidth(frame));
    }
    auto peak = std::max_element(widths.begin(), widths.end());
    ASSERT_GT(*peak, 0) << "the banner was never drawn";
    // At rest it is drawn at its full width (the tween overshoots a little on the way).
    EXPECT_NEAR(static_cast<float>(widths[static_cast<size_t>(60 + 21 + 30)]), full, full * 0.08f);
    // On the way in and out it is drawn smaller, at several sizes: it grows and shrinks.
    auto first = std::find_if(widths.begin(), widths.end(), [](int w) { return w > 0; });
    EXPECT_LT(*first, full * 0.6f) << "the first frame shows it at full size";
    std::vector<int> growing(first, peak + 1);
    std::sort(growing.begin(), growing.end());
    EXPECT_GE(std::unique(growing.begin(), growing.end()) - growing.begin(), 5);
    auto last = std::find_if(widths.rbegin(), widths.rend(), [](int w) { return w > 0; });
    EXPECT_LT(*last, full * 0.6f) << "the last frame shows it at full size";
}

TEST_F(BusyScreen, ThePileStaysBelowTheGoalLineHoweverMuchMoneyComesIn) {
    Start(4);  // level 5: three multiplier areas feed the goal
    platform::SceneObject& goal = Goal();
    const float goalBottom = goal.Position().y - goal.GetBehaviour<platform::BoxCollider>()->Size().y / 2;
    Ball& ball = BallAt(goal.Position() + platform::Vec3{0, 0.3f, 0}, 5);
    float x = -3.5f;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        for (int k = 0; k < 6; ++k) {
            x = x > 3.5f ? -3.5f : x + 0.37f;
            ball.Object().SetPosition({x, goal.Position().y + 0.2f, 0});
            level->CreateCash(ball);
        }
        rt->Frame(1.0f / 60);
    }
    rt->RunSeconds(6);
    size_t bodies = 0;
    float top = -1e9f;
    for (auto& c : level->cashList())
        if (c && c->Object().ActiveInHierarchy()) ++bodies, top = std::max(top, c->Position().y + 0.16f);
    EXPECT_GT(bodies, 10u) << "the pile still grows";
    EXPECT_LT(top, goalBottom);
    EXPECT_EQ(manager->totalMoneyCount(), 8 * 60 * 6 * 5) << "every hit still pays";
}

// A ball's number is drawn at least 12 pixels tall at every number up to the largest, on a tag of
// the ball's colour that is as wide as the ball and grows sideways with the number, so the
// digits never stand on the dark field.
TEST_F(BusyScreen, ABallsLabelStaysReadableAtEveryNumber) {
    Start(0);
    platform::OffscreenFrame frame(540, 960);
    platform::Camera* camera = platform::Camera::Main();
    ASSERT_TRUE(camera);
    for (int number : {1, 64, 999, 1500, 25600, 999999, 1500000, 99999999, INT_MAX}) {
        Ball& ball = BallAt({0, 3, 0}, number);
        auto* label = ball.Object().GetBehaviourInChildren<platform::TextLabel>(true);
        ASSERT_TRUE(label);
        SCOPED_TRACE(label->Text());
        const float pixels = label->DrawnPixelHeight(frame.GetPainter(), *camera);
        EXPECT_GE(pixels, 12);
        const float width = frame.GetPainter().MeasureText(label->Text(), pixels, true).x;
        const float tag = label->BackingPixelWidth(frame.GetPainter(), *camera, pixels);
        EXPECT_GE(tag, 0.44f * camera->PixelsPerUnit() - 0.5f) << "the tag covers the ball";
        EXPECT_GE(tag, width + 2) << "and the number";
    }
}

// A bumper's number stays inside the light face of its circle at every number up to the largest:
// the line's corners lie within the face's radius.
TEST_F(BusyScreen, ABumpersLabelStaysInsideItsCircleAtEveryNumber) {
    Start(0);
    platform::OffscreenFrame frame(540, 960);
    platform::Camera* camera = platform::Camera::Main();
    ASSERT_TRUE(camera);
    level->CreateBumper();
    ASSERT_FALSE(level->bumpers().empty());
    Bump* bump = level->bumpers().back().Get();
    ASSERT_TRUE(bump);
    platform::SceneObject* face = bump->Object().FindPath("Model/Face");
    auto* label = bump->Object().GetBehaviourInChildren<platform::TextLabel>(true);
    ASSERT_TRUE(face && label);
    const auto* disc = face->GetBehaviour<platform::ShapeRenderer>();
    ASSERT_TRUE(disc);
    const float radius = disc->Size().x * 0.5f * camera->PixelsPerUnit();
    for (int number : {1, 64, 999, 1500, 25600, 999999, 1500000, 99999999, INT_MAX}) {
        bump->Init(level, nullptr, nullptr, number);
        SCOPED_TRACE(label->Text());
        const float pixels = label->DrawnPixelHeight(frame.GetPainter(), *camera);
        const platform::Vec2 line = frame.GetPainter().MeasureText(label->Text(), pixels, true);
        // Digits and capitals fill about three quarters of the line's height.
        const float halfW = line.x / 2, halfH = pixels * 0.75f / 2;
        EXPECT_LE(std::sqrt(halfW * halfW + halfH * halfH), radius) << pixels << " px";
        EXPECT_GE(pixels, 1) << "and is drawn";
    }
}

TEST_F(BusyScreen, PopupsStayInsideTheWallsUncoveredAndLeaveWithTheirLevel) {
    Start(0);
    platform::OffscreenFrame frame(540, 960);
    platform::Camera* camera = platform::Camera::Main();
    platform::SceneObject& goal = Goal();
    // Many balls reach the goal at once, right against the left wall.
    Ball& ball = BallAt({-4.3f, goal.Position().y, 0}, 1500);
    for (int i = 0; i < 4; ++i) level->CreateCash(ball);
    rt->Frame(1.0f / 60);
    frame.Render();
    platform::SceneObject* popups = manager->moneyTextRoot();
    ASSERT_GE(popups->ChildCount(), 4u);
    const float wallInner = camera->WorldToScreenPoint({-4.25f, 0, 0}).x;
    std::vector<platform::RectTransform::ScreenRect> boxes;
    for (size_t i = popups->ChildCount() - 4; i < popups->ChildCount(); ++i) {
        platform::SceneObject* p = popups->Child(i);
        auto* text = p->GetBehaviour<platform::Text>();
        float half = frame.GetPainter().MeasureText(text->GetText(), static_cast<float>(text->FontSize()), true).x / 2;
        float x = p->Position().x;
        EXPECT_GE(x - half, wallInner) << "drawn over the wall";
        float h = static_cast<float>(text->FontSize());
        for (auto& b : boxes)
            EXPECT_FALSE(std::fabs(b.x - x) < half * 2 && std::fabs(b.y - p->Position().y) < h * 0.9f)
                << "covered: " << b.x << "," << b.y << " and " << x << "," << p->Position().y;
        boxes.push_back({x, p->Position().y, 0, 0});
    }

    // The level completes; balls still reach the goal as it slides out. Their popups go with it,
    // and none is left over the next level.
    manager->AddMoney(manager->playerData()->LevelGoalMoney(0));
    rt->RunSeconds(1.0f + 0.35f + 2 + 0.35f + 0.05f);  // banner in, shown, out: the slide has begun
    for (int i = 0; i < 3; ++i) level->CreateCash(ball);
    std::vector<platform::SceneObject*> late;
    for (auto& p : popups->Children())
        if (p->ActiveSelf()) late.push_back(p.get());
    ASSERT_FALSE(late.empty());
    const float x0 = late.back()->Position().x;
    rt->Frame(1.0f / 60);
    rt->Frame(1.0f / 60);
    EXPECT_LT(late.back()->Position().x, x0 - 10) << "they move with the level";
    rt->RunSeconds(0.5f);
    size_t left = 0;
    for (auto& p : popups->Children()) left += !p->Internal_Destroying();
    EXPECT_EQ(left, 0u);
}

}  // namespace
