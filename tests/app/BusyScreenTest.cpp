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
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/bumpers/Bump.h"
#include "game/bumpers/Nail.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Ball.h"
#include "game/field/Level.h"
#include "game/field/MultipleArea.h"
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
#include "support/ShippedTuning.h"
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
    // `bumpers`: that many nails unlocked, each holding a bumper of 64 and up.
    void Start(int index, int bumpers = 0) {
        fs::remove_all(saves);
        fs::create_directories(saves);
        for (int i = 0; i < bumpers; ++i) {
            std::ofstream(saves / ("Nail_" + std::to_string(i) + ".json")) << "{\"Nail_" << i << "\":true}";
            std::ofstream(saves / ("Bumper_" + std::to_string(i) + ".json"))
                << R"({"Position":{"x":0.0,"y":0.0,"z":0.0},"CurrentNumber":)" << (64 << (i % 8)) << "}";
        }
        std::ofstream(saves / "Manager.json")
            << R"({"CurrentMoney":0,"BumperCountLevel":1,"BallNumberLevel":1,"ShotSpeedLevel":1,"UnlockBumperBoxCount":)" << bumpers << ","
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
    Ball& BallAt(platform::Vec3 p, Amount number) {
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
    for (Amount number : {Amount{1}, Amount{64}, Amount{999}, Amount{1500}, Amount{25600}, Amount{999999},
                          Amount{1500000}, Amount{99999999}, Amount{INT_MAX}, kMaxAmount}) {
        Ball& ball = BallAt({0, 3, 0}, number);
        auto* label = ball.Object().GetBehaviourInChildren<platform::TextLabel>(true);
        ASSERT_TRUE(label);
        SCOPED_TRACE(label->Text());
        EXPECT_LE(label->Text().size(), 4u) << "a ball's label is short at every number";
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
    for (Amount number : {Amount{1}, Amount{64}, Amount{999}, Amount{1500}, Amount{25600}, Amount{999999},
                          Amount{1500000}, Amount{99999999}, Amount{INT_MAX}, kMaxAmount}) {
        bump->Init(level, nullptr, nullptr, number);
        SCOPED_TRACE(label->Text());
        EXPECT_LE(label->Text().size(), 4u);
        const float pixels = label->DrawnPixelHeight(frame.GetPainter(), *camera);
        const platform::Vec2 line = frame.GetPainter().MeasureText(label->Text(), pixels, true);
        // Digits and capitals fill about three quarters of the line's height.
        const float halfW = line.x / 2, halfH = pixels * 0.75f / 2;
        EXPECT_LE(std::sqrt(halfW * halfW + halfH * halfH), radius) << pixels << " px";
        EXPECT_GE(pixels, 1) << "and is drawn";
    }
}

using Box = platform::RectTransform::ScreenRect;

float Overlap(const Box& a, const Box& b) {
    float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x), h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// Where a world label is drawn: its measured line, centred on its object.
Box LabelBox(platform::OffscreenFrame& frame, const platform::Camera& camera, const platform::TextLabel& label) {
    float h = label.DrawnPixelHeight(frame.GetPainter(), camera);
    float w = frame.GetPainter().MeasureText(label.Text(), h, true).x;
    platform::Vec3 c = camera.WorldToScreenPoint(label.Object().Position());
    return {c.x - w / 2, c.y - h / 2, w, h};
}

// 300 balls reach the goal of level 5 in 10 s, all across it, while balls strike the bumpers
// three times a frame. At every frame the popups' own rectangles hold their drawn text; money
// popups cover less than a third of one another, and no popup covers the LEVEL title, the HUD,
// a bumper's number or the field's other labels (the multipliers' "x2", the lock prices).
// Every amount is shown.
TEST_F(BusyScreen, ABusyGoalKeepsItsPopupsApartAndOffTheTitleHudAndFieldLabels) {
    Start(4, 12);
    platform::OffscreenFrame frame(540, 960);
    platform::Camera* camera = platform::Camera::Main();
    platform::SceneObject& goal = Goal();
    const float halfGoal = goal.GetBehaviour<platform::BoxCollider>()->Size().x * std::fabs(goal.WorldScale().x) / 2;
    std::vector<Bump*> bumpers;
    for (auto& b : level->bumpers())
        if (b && b->Object().ActiveInHierarchy()) bumpers.push_back(b.Get());
    ASSERT_FALSE(bumpers.empty());
    platform::SceneObject* hud = manager->moneyTextRoot()->Parent();
    std::vector<const platform::TextLabel*> fieldLabels;
    auto labelsOf = [&](const platform::SceneObject& o) {
        for (const platform::TextLabel* l : o.GetBehavioursInChildren<platform::TextLabel>(true)) fieldLabels.push_back(l);
    };
    for (const MultipleArea* area : level->Object().GetBehavioursInChildren<MultipleArea>()) labelsOf(area->Object());
    for (const auto& nail : level->nails()) labelsOf(nail->Object());
    for (const auto& shooter : level->shooters()) labelsOf(shooter->Object());
    ASSERT_GE(fieldLabels.size(), 3u) << "level 5 has multipliers and locks";
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> across(-halfGoal, halfGoal), turn(0, 6.2832f);
    // The amounts (about 4.7M in all) stay below level 5's goal, so the level plays on throughout.
    const long long levelGoal = testsupport::ShippedTuning()["_goalMoney"][4].get<long long>();
    std::uniform_int_distribution<int> amount(1000, 30000), which(0, static_cast<int>(bumpers.size()) - 1);
    std::vector<int> arrivals(600, 0);
    for (int i = 0; i < 300; ++i) ++arrivals[std::uniform_int_distribution<size_t>(0, 599)(rng)];

    Ball& ball = BallAt(goal.Position(), 1);
    long long credited = 0, shown = 0;
    std::map<const PopupPool::Popup*, std::pair<float, int64_t>> last;
    size_t mostAtOnce = 0, popupsShown = 0;
    auto watch = [&] {
        for (const auto& p : level->moneyPopups().Popups()) {
            auto it = last.find(&p);
            if (it != last.end() && (!p.live || p.seconds < it->second.first)) {
                shown += it->second.second;
                ++popupsShown;
                last.erase(it);
            }
            if (p.live) last[&p] = {p.seconds, p.amount};
        }
    };
    for (int f = 0; f < 600 + 300; ++f) {
        for (int k = 0; f < 600 && k < arrivals[static_cast<size_t>(f)]; ++k) {
            ball.Object().SetPosition({goal.Position().x + across(rng), goal.Position().y, 0});
            int n = amount(rng);
            ball.Init(level, n);
            credited += n;
            ASSERT_LT(credited, levelGoal) << "the level would complete under the test";
            level->CreateCash(ball);
        }
        for (int k = 0; f < 600 && k < 3; ++k) {
            Bump& bumper = *bumpers[static_cast<size_t>(which(rng))];
            float a = turn(rng);
            ball.Object().SetPosition(bumper.Object().Position() + platform::Vec3{0.64f * std::cos(a), 0.64f * std::sin(a), 0});
            level->CreateAddNumberText(ball, bumper.currentNumber());
        }
        rt->Frame(1.0f / 60);
        watch();
        frame.Render();

        std::vector<Box> keepOut{LabelBox(frame, *camera, *level->title())};
        for (const char* part : {"Top", "Bottom"}) keepOut.push_back(hud->FindChild(part)->GetBehaviour<platform::RectTransform>()->ScreenRectangle());
        for (Bump* b : bumpers) keepOut.push_back(LabelBox(frame, *camera, *b->Object().GetBehaviourInChildren<platform::TextLabel>()));
        for (const platform::TextLabel* l : fieldLabels)
            if (l->Object().ActiveInHierarchy()) keepOut.push_back(LabelBox(frame, *camera, *l));
        std::vector<Box> money;
        for (platform::SceneObject* popups : {manager->moneyTextRoot(), manager->addNumberTextRoot()})
            for (auto& child : popups->Children()) {
                auto* text = child->GetBehaviour<platform::Text>();
                if (!child->ActiveInHierarchy() || text->GetColor().a <= 0) continue;
                Box r = text->Rect()->ScreenRectangle();
                float drawn = frame.GetPainter().MeasureText(text->GetText(), static_cast<float>(text->FontSize()), true).x;
                ASSERT_LE(drawn, r.w) << text->GetText() << " is drawn wider than its rectangle at frame " << f;
                ASSERT_LE(static_cast<float>(text->FontSize()), r.h);
                for (const Box& k : keepOut)
                    ASSERT_EQ(Overlap(r, k), 0) << text->GetText() << " at " << r.x << "," << r.y << " covers " << k.x << "," << k.y << " " << k.w << "x" << k.h << " at frame " << f;
                if (popups == manager->moneyTextRoot()) money.push_back(r);
            }
        mostAtOnce = std::max(mostAtOnce, money.size());
        for (size_t i = 0; i < money.size(); ++i)
            for (size_t j = i + 1; j < money.size(); ++j)
                ASSERT_LT(Overlap(money[i], money[j]), std::min(money[i].w * money[i].h, money[j].w * money[j].h) / 3)
                    << "at frame " << f;
    }
    watch();
    EXPECT_GE(mostAtOnce, 2u) << "the goal was busy";
    EXPECT_GE(popupsShown, 10u);
    EXPECT_EQ(level->moneyPopups().LiveCount() + level->moneyPopups().WaitingCount(), 0u);
    EXPECT_EQ(shown, credited) << "every amount was shown once";
}

TEST_F(BusyScreen, PopupsStayInsideTheWallsUncoveredAndLeaveWithTheirLevel) {
    Start(0);
    platform::OffscreenFrame frame(540, 960);
    platform::Camera* camera = platform::Camera::Main();
    platform::SceneObject& goal = Goal();
    // Many balls reach the goal at once, right against the left wall: one popup counts them.
    Ball& ball = BallAt({-4.3f, goal.Position().y, 0}, 1500);
    for (int i = 0; i < 4; ++i) level->CreateCash(ball);
    rt->RunSeconds(0.3f);
    frame.Render();
    platform::SceneObject* popups = manager->moneyTextRoot();
    ASSERT_EQ(popups->ChildCount(), 1u);
    auto* text = popups->Child(0)->GetBehaviour<platform::Text>();
    EXPECT_EQ(text->GetText(), "$6K");
    const float wallInner = camera->WorldToScreenPoint({-4.25f, 0, 0}).x;
    float half = frame.GetPainter().MeasureText(text->GetText(), static_cast<float>(text->FontSize()), true).x / 2;
    EXPECT_GE(popups->Child(0)->Position().x - half, wallInner) << "drawn over the wall";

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
