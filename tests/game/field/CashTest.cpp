/*
 * Checks what the level does when a ball pays out: it credits the money, drops a 2D body onto a
 * pile and shows a rising popup. Most tests call CreateCash directly with a spawned ball, which
 * stays usable for further calls. UseMoney takes a share of the pile away, oldest first, and wakes
 * what remains, while timed checks turn settled bodies static. Popup objects are kept and reused.
 */
#include <gtest/gtest.h>

#include "FieldScene.h"

namespace fieldtest {
namespace {

class CashTest : public ::testing::Test {
protected:
    FieldScene scene{::testing::UnitTest::GetInstance()->current_test_info()->name()};

    void SetUp() override {
        // The template needs no shooters, nails or bumpers, since the tests create cash by hand.
        scene.AddLevelTemplate({});
        scene.Start(100.0f);  // no volleys during a test
    }

    // A static 2D floor of width 4 centred at (x, top - 0.5), like the pile's floor.
    void AddFloor(float x, float top) {
        SceneObject& floor = scene.runtime().MainScene().CreateObject("Floor");
        floor.SetPosition({x, top - 0.5f, 0});
        floor.SetLocalScale({4, 1, 1});
        floor.AddBehaviour<BoxCollider2D>();
    }
    static Text& TextOf(SceneObject& popup) { return *popup.GetBehaviour<Text>(); }
};

// The body copies the ball's position, velocity and turn about the z axis. No frame runs between
// the call and the checks, so the values are compared before physics can move anything.
TEST_F(CashTest, GoalHitCreditsAndDropsABodyWhereTheBallWas) {
    Ball& ball = scene.SpawnBall({1, 2, 0}, 7, {2, -3, 0});
    ball.body()->SetAngularVelocity({0, 0, 0.5f});
    ball.Object().SetRotation(Quat::AngleAxis(30, {0, 0, 1}));
    scene.level().CreateCash(ball);
    EXPECT_EQ(scene.manager().currentMoney(), 7);
    EXPECT_EQ(scene.manager().totalMoneyCount(), 7);
    ASSERT_EQ(scene.level().cashList().size(), 1u);
    Rigidbody2D& cash = *scene.level().cashList()[0];
    EXPECT_EQ(cash.Object().Parent()->Name(), "CashRoot");
    EXPECT_NEAR(cash.Position().x, 1, 1e-4);
    EXPECT_NEAR(cash.Position().y, 2, 1e-4);
    EXPECT_NEAR(cash.Velocity().x, 2, 1e-4);
    EXPECT_NEAR(cash.Velocity().y, -3, 1e-4);
    EXPECT_NEAR(cash.Rotation(), 30, 1e-3);
    // The ball's spin of 0.5 arrives as 50, a factor of 100. A plain conversion from radians to
    // degrees would give about 28.6, so the factor must not be replaced by one.
    EXPECT_NEAR(cash.AngularVelocity(), 50, 1e-3);
    EXPECT_EQ(cash.BodyType(), BodyType2D::Dynamic);
    ASSERT_EQ(scene.moneyTextRoot().ChildCount(), 1u);
    EXPECT_EQ(TextOf(*scene.moneyTextRoot().Child(0)).GetText(), "$7");
}

// Past the threshold a body is added by chance. Of 250 hits about 200 are certain and half of the
// remaining 50 are expected, so the pile should be near 225. The bounds of 211 and 240 lie far
// enough out that chance rarely crosses them.
TEST_F(CashTest, AboveTwoHundredBodiesOnlyAboutHalfTheHitsAddOne) {
    Ball& ball = scene.SpawnBall({0, 2, 0}, 1);
    for (int i = 0; i < 250; ++i) scene.level().CreateCash(ball);
    size_t pile = scene.level().cashList().size();
    EXPECT_GT(pile, 201u + 10u);
    EXPECT_LT(pile, 250u - 10u);
    EXPECT_EQ(scene.manager().currentMoney(), 250) << "money is credited on every hit";
    // Hits at one spot in one moment join one popup, which counts up to all of them.
    EXPECT_EQ(scene.level().moneyPopups().LiveCount(), 1u);
    // The popup counts up over time, so frames must pass before it shows the whole sum.
    scene.Frames(30);
    ASSERT_EQ(scene.moneyTextRoot().ChildCount(), 1u);
    EXPECT_EQ(TextOf(*scene.moneyTextRoot().Child(0)).GetText(), "$250") << "and every hit is counted in its popup";
}

TEST_F(CashTest, SpendingRemovesTheOldestShareAndWakesTheRest) {
    struct Case {
        int money, total;
        size_t left;
    };
    // The share removed is money / total of the pile. 25 of 100 is 2.5 of ten bodies and three go,
    // leaving 7; 20 of 100 removes exactly two. A total of zero must remove nothing instead of
    // dividing by it.
    for (Case c : {Case{25, 100, 7}, Case{100, 100, 0}, Case{20, 100, 8}, Case{0, 0, 10}}) {
        SCOPED_TRACE(c.money);
        // Spending 1 of 1 is the whole share, so every case starts from an empty pile.
        scene.level().UseMoney(1, 1);  // empties the pile
        Ball& ball = scene.SpawnBall({0, -5, 0}, 1);
        for (int i = 0; i < 10; ++i) scene.level().CreateCash(ball);
        std::vector<Rigidbody2D*> before;
        for (auto& r : scene.level().cashList()) {
            // Frozen by hand, so that a dynamic body afterwards proves the purchase woke it.
            r->SetBodyType(BodyType2D::Static);
            before.push_back(r.Get());
        }
        scene.level().UseMoney(c.money, c.total);
        auto& pile = scene.level().cashList();
        ASSERT_EQ(pile.size(), c.left);
        for (size_t i = 0; i < c.left; ++i) {
            // The survivors are the tail of the old list. With 7 left, the new entry 0 must be the
            // old entry 3.
            EXPECT_EQ(pile[i].Get(), before[10 - c.left + i]) << "the oldest go first";
            EXPECT_EQ(pile[i]->BodyType(), BodyType2D::Dynamic);
        }
        // Spent bodies are switched off and still exist at this point, which is why the saved
        // pointers can be read.
        for (size_t i = 0; i < 10 - c.left; ++i) EXPECT_FALSE(before[i]->Object().ActiveSelf());
        DestroyImmediate(ball.Object());
    }
}

TEST_F(CashTest, SettledBodiesTurnStaticOnlyBelowThePileLine) {
    // The two floors hold one body on each side of the pile line, so both settle but only the
    // lower one may freeze.
    AddFloor(-3, -4);  // bodies rest around y = -3.5
    AddFloor(3, -1);   // bodies rest around y = -0.5
    Ball& low = scene.SpawnBall({-3, -2, 0}, 1);
    Ball& high = scene.SpawnBall({3, 1, 0}, 1);
    scene.level().CreateCash(low);
    scene.level().CreateCash(high);
    Rigidbody2D& a = *scene.level().cashList()[0];
    Rigidbody2D& b = *scene.level().cashList()[1];
    // The two waits bracket the check: 4.9 s is just before it and 5.1 s just after.
    scene.Seconds(4.9f);
    EXPECT_EQ(a.BodyType(), BodyType2D::Dynamic) << "the check comes 5 s after creation";
    scene.Seconds(0.2f);
    EXPECT_EQ(a.BodyType(), BodyType2D::Static);
    EXPECT_EQ(b.BodyType(), BodyType2D::Dynamic);

    // A purchase wakes the pile; the check 3 s later freezes the low body again.
    scene.level().UseMoney(0, 100);
    EXPECT_EQ(a.BodyType(), BodyType2D::Dynamic);
    scene.Seconds(3.1f);
    EXPECT_EQ(a.BodyType(), BodyType2D::Static);
    EXPECT_EQ(b.BodyType(), BodyType2D::Dynamic);
}

// Follows one popup of each kind from creation to reuse. The "$" popup uses the shortened amount,
// 1500 as 1.5K, and the "+" popup shows the number added.
TEST_F(CashTest, PopupsShowTheirAmountRiseFadeAndGo) {
    Ball& ball = scene.SpawnBall({1, 2, 0}, 1500);
    scene.level().CreateCash(ball);
    scene.level().CreateAddNumberText(ball, 3);
    SceneObject& money = *scene.moneyTextRoot().Child(0);
    SceneObject& number = *scene.addNumberTextRoot().Child(0);
    // These references show later that the objects outlived their first run.
    Ref<SceneObject> moneyRef(&money), numberRef(&number);
    Text& m = TextOf(money);
    Text& n = TextOf(number);
    EXPECT_EQ(m.GetText(), "$1.5K");
    EXPECT_EQ(n.GetText(), "+3");
    EXPECT_FLOAT_EQ(m.GetColor().a, 1) << "opaque until the sequence starts";
    EXPECT_FLOAT_EQ(n.GetColor().a, 1);

    // Both sit at the ball's screen point in their roots.
    RectTransform& root = *scene.moneyTextRoot().GetBehaviour<RectTransform>();
    Vec2 local;
    ASSERT_TRUE(root.ScreenPointToLocal(scene.ScreenOf(ball.Object().Position()), local));
    EXPECT_NEAR(money.LocalPosition().x, local.x, 1e-3);
    EXPECT_NEAR(money.LocalPosition().y, local.y, 1e-3);
    // The starting heights are read before any time passes; the rises below are measured from
    // them.
    float moneyY = m.Rect()->AnchoredPosition().y;
    float numberY = n.Rect()->AnchoredPosition().y;

    scene.Seconds(0.5f);
    // The "$" popup starts slowly, 10 units in the first half second and 40 in the second, and
    // stays nearly opaque at the halfway point.
    EXPECT_NEAR(m.Rect()->AnchoredPosition().y, moneyY + 10, 1e-3);
    EXPECT_GT(m.GetColor().a, 0.9f);
    scene.Seconds(0.5f);  // 1.0 s
    EXPECT_NEAR(n.Rect()->AnchoredPosition().y, numberY + 40, 1e-3);
    EXPECT_NEAR(n.GetColor().a, 0, 1e-3);
    EXPECT_NEAR(m.Rect()->AnchoredPosition().y, moneyY + 50, 1e-3);
    EXPECT_NEAR(m.GetColor().a, 0, 1e-3);
    EXPECT_FALSE(money.ActiveSelf()) << "faded out, it is switched off";
    EXPECT_FALSE(number.ActiveSelf());
    // The level's record counts a "$" popup until its sequence would have ended, at 3.9 s.
    scene.Seconds(0.7f);  // 1.7 s
    // The object has been off since about 1 s, but the record still counts it. Visibility and the
    // unfinished count therefore end at different times.
    EXPECT_EQ(scene.level().moneyPopups().UnfinishedCount(), 1u);
    scene.Seconds(2.3f);  // 4.0 s
    EXPECT_EQ(scene.level().moneyPopups().UnfinishedCount(), 0u);

    // The next popups are the same objects, shown again with their new amounts.
    scene.level().CreateCash(ball);
    scene.level().CreateAddNumberText(ball, 5);
    // Live references and a child count of one in each root together show reuse; a new object
    // would have added a second child.
    ASSERT_TRUE(moneyRef && numberRef);
    EXPECT_TRUE(money.ActiveSelf());
    EXPECT_TRUE(number.ActiveSelf());
    EXPECT_EQ(m.GetText(), "$1.5K");
    EXPECT_EQ(n.GetText(), "+5");
    EXPECT_FLOAT_EQ(n.GetColor().a, 1);
    EXPECT_NEAR(n.Rect()->AnchoredPosition().y, numberY, 1e-3) << "it starts again from the ball";
    EXPECT_EQ(scene.moneyTextRoot().ChildCount(), 1u);
    EXPECT_EQ(scene.addNumberTextRoot().ChildCount(), 1u);
}

}  // namespace
}  // namespace fieldtest
