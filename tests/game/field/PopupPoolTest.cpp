// The field's popups come from a fixed pool: amounts that land together at one place join one
// popup that counts up, amounts elsewhere get popups of their own clear of the others, and a
// popup that nothing joins keeps its sequence.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FieldScene.h"

namespace fieldtest {
namespace {

class PopupPoolTest : public ::testing::Test {
protected:
    virtual LevelOptions Options() const { return {}; }

    FieldScene scene{::testing::UnitTest::GetInstance()->current_test_info()->name()};

    void SetUp() override {
        scene.AddLevelTemplate(Options());
        scene.Start(100.0f);  // no volleys during a test
    }

    std::vector<const PopupPool::Popup*> Live(const PopupPool& pool) const {
        std::vector<const PopupPool::Popup*> out;
        for (const auto& p : pool.Popups())
            if (p.live) out.push_back(&p);
        return out;
    }
    static const std::string& TextOf(const PopupPool::Popup& p) { return p.text->text()->GetText(); }
    // A world point in the money popups' root (canvas pixels, y up).
    Vec2 RootLocal(Vec3 world) const {
        Vec2 screen = scene.ScreenOf(world), local{};
        EXPECT_TRUE(scene.moneyTextRoot().GetBehaviour<RectTransform>()->ScreenPointToLocal(screen, local));
        return local;
    }
};

TEST_F(PopupPoolTest, AmountsLandingTogetherJoinOnePopupThatCountsUpAndStaysLonger) {
    Ball& ball = scene.SpawnBall({0, -2, 0}, 7);
    scene.level().CreateCash(ball);
    auto live = Live(scene.level().moneyPopups());
    ASSERT_EQ(live.size(), 1u);
    // Each amount that lands beside it while it collects raises its number.
    std::vector<std::string> texts{TextOf(*live[0])};
    for (int n : {1500, 1500}) {
        scene.Frames(6);
        Ball& next = scene.SpawnBall({0.1f, -2.05f, 0}, n);
        scene.level().CreateCash(next);
        texts.push_back(TextOf(*live[0]));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"$7", "$1.5K", "$3K"}));
    EXPECT_EQ(Live(scene.level().moneyPopups()).size(), 1u);
    EXPECT_EQ(live[0]->amount, 3007);
    scene.Frames(24);  // 0.6 s after the first hit
    // A lone popup fades by 0.9 s; the joined one is held in full view a while longer, 0.4 s
    // for each amount that joined it.
    scene.Seconds(0.9f - 0.6f);  // 0.9 s after the first hit
    ASSERT_TRUE(live[0]->live);
    EXPECT_FLOAT_EQ(live[0]->text->text()->GetColor().a, 1);
    scene.Seconds(0.65f);  // 1.55 s: held until 1.4 s, it rises away until 1.7 s
    EXPECT_TRUE(live[0]->live);
    EXPECT_LT(live[0]->text->text()->GetColor().a, 1) << "it rises away";
    scene.Seconds(0.25f);
    EXPECT_FALSE(live[0]->live) << "and then it goes";
    EXPECT_EQ(scene.level().moneyPopups().LiveCount(), 0u);
}

TEST_F(PopupPoolTest, AmountsApartOrLateGetPopupsOfTheirOwnClearOfTheOthers) {
    struct Case {
        const char* what;
        float dx;       // world units from the first hit
        float seconds;  // after it
    };
    const Case cases[] = {
        {"far aside at once", 3.0f, 0},
        {"at the same place once the first rises away", 0, 0.7f},
        {"a little aside once the first rises away", 0.4f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.Seconds(2);  // no popup left from the case before
        Ball& a = scene.SpawnBall({-1.5f, -1, 0}, 3);
        Ball& b = scene.SpawnBall({-1.5f + c.dx, -1, 0}, 4);
        scene.level().CreateCash(a);
        scene.Seconds(c.seconds);
        scene.level().CreateCash(b);
        auto live = Live(scene.level().moneyPopups());
        ASSERT_EQ(live.size(), 2u);
        EXPECT_EQ(TextOf(*live[0]) + " " + TextOf(*live[1]), "$3 $4");
        EXPECT_FALSE(live[0]->footprint.Meets(live[1]->footprint))
            << "the boxes they sweep while they rise do not meet";
        DestroyImmediate(a.Object());
        DestroyImmediate(b.Object());
    }
}

class PopupPoolAtGoal : public PopupPoolTest {
protected:
    static constexpr float kGoalY = -4, kGoalTop = kGoalY + 0.15f;  // its trigger is 0.3 high
    LevelOptions Options() const override {
        LevelOptions options;
        options.goalY = kGoalY;
        return options;
    }
};

TEST_F(PopupPoolAtGoal, MoneyPopupsStartAboveTheGoalsLineAndElsewhereWhereTheBallWas) {
    struct Case {
        const char* what;
        float y;      // of the hit
        bool lifted;  // whether the popup starts higher than the hit
    };
    const Case cases[] = {
        {"in the goal's trigger", kGoalY, true},
        {"on its top edge", kGoalTop, true},
        {"well above it", kGoalY + 1.5f, false},
    };
    const float floor = RootLocal({0, kGoalTop, 0}).y;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.Seconds(2);  // no popup left from the case before
        Ball& ball = scene.SpawnBall({1, c.y, 0}, 250);
        scene.level().CreateCash(ball);
        DestroyImmediate(ball.Object());
        auto live = Live(scene.level().moneyPopups());
        ASSERT_EQ(live.size(), 1u);
        const Vec2 hit = RootLocal({1, c.y, 0});
        EXPECT_GE(live[0]->footprint.y0, floor - 0.5f) << "no letter reaches down to the line";
        EXPECT_NEAR(live[0]->start.x, hit.x, 0.01f);
        if (c.lifted) {
            EXPECT_GT(live[0]->start.y, hit.y);
            EXPECT_NEAR(live[0]->footprint.y0, floor, 0.5f) << "just above it, not higher";
        } else {
            EXPECT_FLOAT_EQ(live[0]->start.y, hit.y);
        }
    }
}

TEST_F(PopupPoolTest, MoneyWithNoRoomWaitsAndIsShownInFullNumbersThatFindNoRoomAreLeftOut) {
    // Hits all along a narrow stretch, one every frame for two seconds, at places that keep
    // the popups from joining: more than the pool and the room hold at once.
    int64_t credited = 0;
    std::map<const PopupPool::Popup*, std::pair<float, int64_t>> last;  // seconds, amount
    int64_t shown = 0;
    auto watch = [&] {
        for (const auto& p : scene.level().moneyPopups().Popups()) {
            auto it = last.find(&p);
            // A popup seen again younger than before is a new one: the old one's sum is final.
            if (it != last.end() && (!p.live || p.seconds < it->second.first)) {
                shown += it->second.second;
                last.erase(it);
            }
            if (p.live) last[&p] = {p.seconds, p.amount};
        }
    };
    for (int i = 0; i < 120; ++i) {
        Ball& ball = scene.SpawnBall({-3.5f + 0.37f * static_cast<float>(i % 20), -1.0f - 0.3f * static_cast<float>(i % 3), 0}, 10 + i);
        credited += 10 + i;
        scene.level().CreateCash(ball);
        scene.level().CreateAddNumberText(ball, 1 + i);
        DestroyImmediate(ball.Object());
        scene.Frames(1);
        watch();
        auto live = Live(scene.level().moneyPopups());
        for (size_t j = 0; j < live.size(); ++j)
            for (size_t k = j + 1; k < live.size(); ++k) ASSERT_FALSE(live[j]->footprint.Meets(live[k]->footprint));
    }
    for (int i = 0; i < 400 && (scene.level().moneyPopups().LiveCount() || scene.level().moneyPopups().WaitingCount()); ++i) {
        scene.Frames(1);
        watch();
    }
    scene.Frames(1);
    watch();
    EXPECT_EQ(scene.level().moneyPopups().WaitingCount(), 0u);
    EXPECT_EQ(shown, credited) << "every amount was shown once";
    EXPECT_LE(scene.moneyTextRoot().ChildCount(), 24u);
    EXPECT_LE(scene.addNumberTextRoot().ChildCount(), 48u);
}

}  // namespace
}  // namespace fieldtest
