#include "BumperField.h"

#include "game/field/Ball.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

namespace bumpertest {
namespace {

class BumpTest : public BumperField {};

struct TrayCase {
    std::vector<int> occupied;  // box positions holding a saved bumper
    int expectedBox;            // -1: none free
};
class BoughtBumperTest : public BumperField, public testing::WithParamInterface<TrayCase> {};

// The tray: a bought bumper goes to the first free box, with its record, its number and a
// place in the level's list; with every box full nothing is created.
TEST_P(BoughtBumperTest, TakesTheFirstFreeBox) {
    const TrayCase& c = GetParam();
    for (int j : c.occupied) SaveBumper(20 + j, 8, {float(j), -5, 0});
    Layout layout;
    layout.boxes = {{-2, -5, 0}, {0, -5, 0}, {2, -5, 0}};
    Build(layout);
    const size_t before = level->bumpers().size();
    ASSERT_EQ(before, c.occupied.size());
    EXPECT_EQ(level->emptyBoxIndex(), c.expectedBox);

    level->CreateBumper();
    if (c.expectedBox < 0) {
        EXPECT_EQ(level->bumpers().size(), before);
        return;
    }
    ASSERT_EQ(level->bumpers().size(), before + 1);
    Bump* bought = level->bumpers().back().Get();
    Box* box = boxes[static_cast<size_t>(c.expectedBox)];
    EXPECT_EQ(bought->containerBox(), box);
    EXPECT_EQ(box->havingBumper(), bought);
    EXPECT_FALSE(box->collider()->Enabled());
    EXPECT_TRUE(bought->collider()->IsTrigger());
    EXPECT_EQ(Flat(bought->Object().Position()), Flat(box->Object().Position()));
    // initBumperNumber (2) x ratio 1 x the bumper's own ratio 1.
    EXPECT_EQ(bought->currentNumber(), 2);
    EXPECT_EQ(SavedNumber(20 + c.expectedBox), 2);
}

INSTANTIATE_TEST_SUITE_P(Tray, BoughtBumperTest,
                         testing::Values(TrayCase{{1}, 0}, TrayCase{{0}, 1}, TrayCase{{0, 1, 2}, -1}));

TEST_F(BumpTest, InitBindsTheSlotAndKeepsOrScalesTheNumber) {
    Layout layout;
    layout.nails = {{-1, 2, 0}};
    layout.boxes = {{1, -5, 0}};
    Build(layout);
    Nail* nail = nails[0];
    Box* box = boxes[0];

    Bump& b = Instantiate(*templateHolder->Child(0)->GetBehaviour<Bump>(), bumperRoot);
    b.Init(level, nullptr, nail, 3);
    EXPECT_EQ(b.parentNail(), nail);
    EXPECT_FALSE(nail->Object().ActiveSelf());
    EXPECT_EQ(b.Object().Position(), nail->Object().Position());
    EXPECT_FALSE(b.collider()->IsTrigger());
    EXPECT_EQ(b.currentNumber(), 3);

    // A box replaces the nail; the bumper does not move and becomes a trigger.
    b.Object().SetPosition({5, 5, 0});
    b.Init(level, box, nullptr, 0);
    EXPECT_EQ(b.parentNail(), nullptr);
    EXPECT_EQ(b.containerBox(), box);
    EXPECT_TRUE(b.collider()->IsTrigger());
    EXPECT_EQ(b.Object().Position(), (Vec3{5, 5, 0}));
    EXPECT_EQ(b.currentNumber(), 3);

    struct Case {
        int initNumber;
        int ratio;
        int before;
        int expected;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{3, 2, 1, 6, "6"}, {0, 2, 1500, 1500, "1.5K"}, {-1, 1, 999, 999, "999"},
                                           {1000, 1, 5, 1000, "1K"}}) {
        Bump& t = Instantiate(*templateHolder->Child(0)->GetBehaviour<Bump>(), bumperRoot);
        testsupport::FieldSetter().Int("_initNumberRatio", c.ratio).Require(t);
        if (c.before != 1) {
            // A record gives the number the level then keeps with -1.
            runtime.Store()->OpenWrite("Probe").Write("Position", Vec3{}).Write("CurrentNumber", c.before).Commit();
            t.LoadData(*runtime.Store()->OpenRead("Probe"), 1);
        }
        t.Init(level, nullptr, nullptr, c.initNumber);
        EXPECT_EQ(t.currentNumber(), c.expected) << c.initNumber;
        EXPECT_EQ(t.Object().GetBehaviourInChildren<TextLabel>()->Text(), c.text) << c.initNumber;
        EXPECT_EQ(t.index(), -1);
    }
}

// A bumper without a slot writes no record; one on a nail or in a box writes its slot's.
TEST_F(BumpTest, RecordsFollowTheSlotIndex) {
    Layout layout;
    layout.nails = {{-1, 2, 0}, {1, 2, 0}};
    layout.boxes = {{0, -5, 0}, {2, -5, 0}};
    Build(layout);
    Bump& b = Instantiate(*templateHolder->Child(0)->GetBehaviour<Bump>(), bumperRoot);
    b.Init(level, nullptr, nullptr, 7);
    b.SaveData();
    for (int i : {-1, 0, 1, 20, 21}) EXPECT_FALSE(RecordExists("Bumper_" + std::to_string(i)));

    b.Init(level, boxes[1], nullptr, -1);
    b.SaveData();
    EXPECT_EQ(SavedNumber(21), 7);
    b.Init(level, nullptr, nails[1], -1);
    EXPECT_EQ(b.index(), 1);
    b.SaveData();
    EXPECT_EQ(SavedNumber(1), 7);
    b.ResetData();
    EXPECT_FALSE(RecordExists("Bumper_1"));
}

TEST_F(BumpTest, PreviewShapeIsPlacementTriggerAndOwnActiveFlag) {
    Layout layout;
    Build(layout);
    SceneObject& parent = runtime.MainScene().CreateObject("Scaled");
    parent.SetLocalScale({2, 2, 2});
    Bump& original = Instantiate(*templateHolder->Child(0)->GetBehaviour<Bump>(), &parent);
    original.Object().SetPosition({1, 2, 0});
    original.Object().SetLocalScale({1.5f, 1.5f, 1});
    original.collider()->SetTrigger(true);

    PreviewShape shape = original.previewShape();
    EXPECT_EQ(shape.position, (Vec3{1, 2, 0}));
    EXPECT_EQ(shape.scale, (Vec3{3, 3, 2}));
    EXPECT_TRUE(shape.trigger);
    EXPECT_TRUE(shape.active);

    // Only the bumper's own flag counts, not its parents'.
    parent.SetActive(false);
    EXPECT_TRUE(original.previewShape().active);
    parent.SetActive(true);
    original.Object().SetActive(false);
    EXPECT_FALSE(original.previewShape().active);
}


// A ball that strikes a solid bumper gains its number and the bumper flashes; one that passes
// through a bumper still in the tray (a trigger) gains nothing and causes no flash.
TEST_F(BumpTest, BallGainsTheNumberOfASolidBumperOnly) {
    Layout layout;
    layout.boxes = {{2, 0, 0}};
    Build(layout);
    Bump& solid = Instantiate(*templateHolder->Child(0)->GetBehaviour<Bump>(), bumperRoot);
    solid.Object().SetPosition({-2, 0, 0});
    solid.Init(level, nullptr, nullptr, 5);
    level->CreateBumper();
    Bump* boxed = BumperIn(boxes[0]);
    ASSERT_NE(boxed, nullptr);

    auto drop = [&](float x) -> Ball& {
        SceneObject& o = runtime.MainScene().CreateObject("Ball");
        o.SetPosition({x, 1.5f, 0});
        auto& body = o.AddBehaviour<Rigidbody>();
        o.AddBehaviour<SphereCollider>().SetRadius(0.2f);
        Ball& ball = o.AddBehaviour<Ball>();
        ball.Init(level, 1);
        body.SetVelocity({0, -6, 0});
        return ball;
    };
    Ball& hitter = drop(-2);
    Ball& passer = drop(2);
    Renderer* boxedRenderer = boxed->Object().FindChild("Model")->GetBehaviour<Renderer>();
    Renderer* solidRenderer = solid.Object().FindChild("Model")->GetBehaviour<Renderer>();
    bool solidFlashed = false, boxedFlashed = false;
    for (int frame = 0; frame < 40; ++frame) {
        runtime.Run(1);
        solidFlashed = solidFlashed || !(solidRenderer->Materials()[0].MainColor() == kBodyColor);
        boxedFlashed = boxedFlashed || !(boxedRenderer->Materials()[0].MainColor() == kBodyColor);
    }
    EXPECT_EQ(hitter.currentNumber(), 6);
    EXPECT_EQ(passer.currentNumber(), 1);
    EXPECT_TRUE(solidFlashed);
    EXPECT_FALSE(boxedFlashed);
}

// Two hits in quick succession: the second completes the first punch before its own starts,
// restarts the flash from the flash colour, and the completions leave every material at the
// colour the first material had when the bumper was created.
TEST_F(BumpTest, QuickHitsEndAtTheOriginalColour) {
    Layout layout;
    Build(layout);
    Bump& b = Instantiate(*templateHolder->Child(0)->GetBehaviour<Bump>(), bumperRoot);
    b.Init(level, nullptr, nullptr, 5);
    SceneObject& model = *b.Object().FindChild("Model");
    auto& materials = model.GetBehaviour<Renderer>()->Materials();
    const Vec3 rest = model.LocalScale();
    SceneObject& ballObject = runtime.MainScene().CreateObject("Ball");
    Ball& ball = ballObject.AddBehaviour<Ball>();
    Collision hit;
    hit.object = &ballObject;
    const Color flash{0.658f, 0.457f, 0.858f, 1.0f};

    b.OnContactBegin(hit);
    EXPECT_EQ(materials[0].MainColor(), flash);
    EXPECT_EQ(materials[1].MainColor(), flash);
    runtime.Run(3);
    const Color partly = materials[0].MainColor();
    EXPECT_FALSE(partly == flash);
    EXPECT_FALSE(model.LocalScale() == rest) << "the punch is under way";

    b.OnContactBegin(hit);
    EXPECT_EQ(model.LocalScale(), rest) << "the first punch jumped to its end";
    EXPECT_EQ(materials[0].MainColor(), flash);

    runtime.RunSeconds(0.5f);
    EXPECT_EQ(materials[0].MainColor(), kBodyColor);
    EXPECT_EQ(materials[1].MainColor(), kBodyColor);
    EXPECT_EQ(model.LocalScale(), rest);
    EXPECT_EQ(ball.currentNumber(), 11);

    // Contacts with anything but a ball are ignored.
    SceneObject& wall = runtime.MainScene().CreateObject("Wall");
    hit.object = &wall;
    b.OnContactBegin(hit);
    EXPECT_EQ(materials[0].MainColor(), kBodyColor);
}

}  // namespace
}  // namespace bumpertest
