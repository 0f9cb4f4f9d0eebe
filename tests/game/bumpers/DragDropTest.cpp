#include "BumperField.h"

#include <algorithm>

#include "framework/MainButton.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"

namespace bumpertest {
namespace {

class DragDropTest : public BumperField {
protected:
    // Four nails in a row and two tray boxes; bumpers restored from records on a level that
    // has been played before, so the records alone decide which bumpers exist.
    void BuildRow(const std::vector<std::pair<int, Amount>>& savedSlots, std::vector<bool> unlocked = {},
                  bool withPreview = false) {
        SaveLevelRecord();
        for (auto [slot, number] : savedSlots) SaveBumper(slot, number, slot >= 20 ? boxPos[slot - 20] : Vec3{});
        Layout layout;
        layout.nails = {nailPos[0], nailPos[1], nailPos[2], nailPos[3]};
        layout.nailUnlocked = std::move(unlocked);
        layout.boxes = {boxPos[0], boxPos[1]};
        layout.preview = withPreview;
        Build(layout);
    }
    // Lets the return glide and any punch finish.
    void Settle() { runtime.RunSeconds(0.5f); }

    const Vec3 nailPos[4] = {{-2, 2, 0}, {0, 2, 0}, {1.5f, 2, 0}, {3.5f, 2, 0}};
    const Vec3 boxPos[2] = {{-1, -5, 0}, {1, -5, 0}};
};

// After every outcome the bumper is solid and the drag is over.
void ExpectDragEnded(const Level& level, const Bump& b) {
    EXPECT_FALSE(level.isMovingBumper());
    EXPECT_FALSE(b.collider()->IsTrigger());
}

TEST_F(DragDropTest, EqualNumbersMergeIntoTheTargetAndFreeTheOldSlot) {
    BuildRow({{0, 2}, {1, 2}});
    Bump* dragged = BumperOn(nails[0]);
    Bump* target = BumperOn(nails[1]);
    ASSERT_TRUE(dragged && target);
    LogCapture log;

    DragAndDrop(nailPos[0], nailPos[1]);

    EXPECT_TRUE(log.Has(LogLevel::Info, "Merge"));
    EXPECT_TRUE(target->Object().FindChild("MergeEffect")->GetBehaviour<ParticleEffect>()->IsPlaying());
    runtime.Run(2);
    EXPECT_FALSE(target->Object().LocalScale() == Vec3::One()) << "the target punches";
    EXPECT_EQ(target->currentNumber(), 4);
    EXPECT_EQ(target->Object().GetBehaviourInChildren<TextLabel>()->Text(), "4");
    EXPECT_EQ(SavedNumber(1), 4);
    EXPECT_FALSE(RecordExists("Bumper_0"));
    EXPECT_FALSE(dragged->Object().ActiveSelf());
    EXPECT_TRUE(nails[0]->Object().ActiveSelf()) << "the old nail is free again";
    EXPECT_FALSE(nails[1]->Object().ActiveSelf());
    ExpectDragEnded(*level, *dragged);

    // The merged-away bumper is destroyed 3 s later and reads as an absent entry.
    Ref<Bump> gone(dragged);
    runtime.RunSeconds(2.5f);
    EXPECT_TRUE(gone);
    runtime.RunSeconds(1.0f);
    EXPECT_FALSE(gone);
    EXPECT_EQ(level->bumpers().size(), 2u);
}

// A 4 released over a 2 does not merge: it takes the free nail beside the 2 that the same
// search found, or, with nothing else there, glides back to where it stood.
TEST_F(DragDropTest, UnequalNumbersTakeAFreeSlotFoundInTheSameSearchOrReturn) {
    BuildRow({{0, 4}, {1, 2}});
    Bump* four = BumperOn(nails[0]);
    Bump* two = BumperOn(nails[1]);
    ASSERT_TRUE(four && two);

    // Between the 2 on nail 1 and the free nail 2: both within reach of the release search.
    const Vec3 between{0.8f, 2, 0};
    DragAndDrop(nailPos[0], between);
    Settle();
    EXPECT_EQ(four->parentNail(), nails[2]);
    EXPECT_EQ(Flat(four->Object().Position()), nailPos[2]);
    EXPECT_EQ(two->currentNumber(), 2);
    EXPECT_EQ(SavedNumber(2), 4);
    EXPECT_FALSE(RecordExists("Bumper_0"));
    ExpectDragEnded(*level, *four);

    // Straight onto the 2: no merge, and the 4 ends on nail 2 again (by the glide back, or on
    // the nail itself if an entry of the drag still names it); records untouched.
    DragAndDrop(nailPos[2], nailPos[1]);
    Settle();
    EXPECT_EQ(four->parentNail(), nails[2]);
    EXPECT_EQ(four->Object().Position(), nailPos[2]);
    EXPECT_FALSE(nails[2]->Object().ActiveSelf()) << "the nail is deactivated again after the glide";
    EXPECT_EQ(SavedNumber(2), 4);
    EXPECT_EQ(SavedNumber(1), 2);
    ExpectDragEnded(*level, *four);
}

TEST_F(DragDropTest, TapWithoutMovementSettlesWhereTheBumperStands) {
    BuildRow({{1, 8}});
    Bump* onNail = BumperOn(nails[1]);
    ASSERT_TRUE(onNail);

    // Its own nail, re-activated by the press, is the free slot the release finds.
    Press(nailPos[1]);
    EXPECT_TRUE(level->isMovingBumper());
    EXPECT_FLOAT_EQ(onNail->Object().Position().z, Bump::kHeldZ);
    Release(nailPos[1]);
    Settle();
    EXPECT_EQ(onNail->parentNail(), nails[1]);
    EXPECT_EQ(onNail->Object().Position(), nailPos[1]);
    EXPECT_FALSE(nails[1]->Object().ActiveSelf());
    EXPECT_EQ(SavedNumber(1), 8);
    ExpectDragEnded(*level, *onNail);

    // A bumper the designer placed away from every slot finds only itself and glides back.
    Bump& loose = Instantiate(*templateHolder->Child(0)->GetBehaviour<Bump>(), bumperRoot);
    loose.Object().SetPosition({0, -1, 0});
    loose.Init(level, nullptr, nullptr, 16);
    Press({0, -1, 0});
    Release({0, -1, 0});
    Settle();
    EXPECT_EQ(loose.Object().Position(), (Vec3{0, -1, 0}));
    // Dragged into empty space, it glides back over 0.1 s.
    DragAndDrop({0, -1, 0}, {3, -2, 0});
    EXPECT_GT((loose.Object().Position() - Vec3{0, -1, 0}).Length(), 0.5f);
    Settle();
    EXPECT_EQ(loose.Object().Position(), (Vec3{0, -1, 0}));
    EXPECT_EQ(loose.index(), -1);
    ExpectDragEnded(*level, loose);
}

// Nail to box, box to box, box to nail: each slot left loses its record, the new slot's record
// is written, a tray box left becomes a drop target again and the manager's display follows.
TEST_F(DragDropTest, RecordsFollowTheBumperBetweenNailsAndBoxes) {
    BuildRow({{0, 2}});
    Bump* b = BumperOn(nails[0]);
    ASSERT_TRUE(b);
    LogCapture log;

    DragAndDrop(nailPos[0], boxPos[0]);
    EXPECT_TRUE(log.Has(LogLevel::Info, "Return: Box0"));
    EXPECT_EQ(b->containerBox(), boxes[0]);
    EXPECT_EQ(b->parentNail(), nullptr);
    EXPECT_TRUE(nails[0]->Object().ActiveSelf());
    EXPECT_FALSE(boxes[0]->collider()->Enabled());
    EXPECT_FALSE(RecordExists("Bumper_0"));
    EXPECT_EQ(SavedNumber(20), 2);
    EXPECT_EQ(level->emptyBoxIndex(), 1);
    ExpectDragEnded(*level, *b);  // dragged into a box, it stays solid
    // No box was left yet, so the manager has not refreshed (and saved) during play.
    EXPECT_FALSE(RecordExists("Manager"));

    DragAndDrop(boxPos[0], boxPos[1]);
    EXPECT_TRUE(log.Has(LogLevel::Info, "Return: Box1"));
    EXPECT_EQ(b->containerBox(), boxes[1]);
    EXPECT_FALSE(boxes[0]->hasBumper());
    EXPECT_TRUE(boxes[0]->collider()->Enabled());
    EXPECT_FALSE(RecordExists("Bumper_20"));
    EXPECT_EQ(SavedNumber(21), 2);
    EXPECT_EQ(level->emptyBoxIndex(), 0);
    EXPECT_TRUE(RecordExists("Manager")) << "leaving a box refreshes the manager";

    DragAndDrop(boxPos[1], nailPos[1]);
    EXPECT_EQ(b->parentNail(), nails[1]);
    EXPECT_EQ(b->containerBox(), nullptr);
    EXPECT_FALSE(boxes[1]->hasBumper());
    EXPECT_TRUE(boxes[1]->collider()->Enabled());
    EXPECT_FALSE(RecordExists("Bumper_21"));
    EXPECT_EQ(SavedNumber(1), 2);
    EXPECT_FALSE(nails[1]->Object().ActiveSelf());
    EXPECT_EQ(level->emptyBoxIndex(), 0);
}

// A bought bumper waits in the tray as a trigger; the finger still picks it up.
TEST_F(DragDropTest, BoughtBumperIsPickedUpFromTheTray) {
    BuildRow({});
    level->CreateBumper();
    Bump* b = BumperIn(boxes[0]);
    ASSERT_TRUE(b);
    DragAndDrop(boxPos[0], nailPos[0]);
    EXPECT_EQ(b->parentNail(), nails[0]);
    EXPECT_FALSE(RecordExists("Bumper_20"));
    EXPECT_EQ(SavedNumber(0), 2);
    EXPECT_FALSE(b->collider()->IsTrigger());
}

// During a drag of a 2: guides on other 2s outside the tray; none on the boxed 2, on the 4, on
// occupied or locked nails, or on the dragged bumper's own nail. The main button does not aim
// meanwhile. Everything is hidden after the release.
TEST_F(DragDropTest, GuidesDuringADragAndAimSuspended) {
    BuildRow({{0, 2}, {1, 2}, {2, 4}, {20, 2}}, {true, true, true, false});
    Bump* dragged = BumperOn(nails[0]);
    Bump* other = BumperOn(nails[1]);
    Bump* four = BumperOn(nails[2]);
    Bump* boxed = BumperIn(boxes[0]);
    ASSERT_TRUE(dragged && other && four && boxed);

    auto guide = [](Behaviour& b) { return b.Object().FindChild("RangeLine")->ActiveSelf(); };
    Press(nailPos[0]);
    DragTo(nailPos[0], {0, 0, 0});
    EXPECT_TRUE(level->isMovingBumper());
    EXPECT_TRUE(guide(*other));
    EXPECT_FALSE(guide(*boxed));
    EXPECT_FALSE(guide(*four));
    EXPECT_FALSE(guide(*dragged));
    EXPECT_FALSE(guide(*nails[0])) << "own nail";
    EXPECT_FALSE(guide(*nails[1])) << "occupied nail";
    EXPECT_FALSE(guide(*nails[3])) << "locked nail";

    const Vec3 aimBefore = level->shotDirection();
    PointerEventData aim;
    aim.position = Screen({3, -3, 0});
    level->OnMainButtonDown(aim);
    level->OnMainButtonDrag(aim);
    EXPECT_EQ(level->shotDirection(), aimBefore);
    EXPECT_FALSE(level->isPressing());

    Release({0, 0, 0});
    for (Behaviour* b : std::vector<Behaviour*>{other, boxed, four, dragged, nails[0], nails[1], nails[3]})
        EXPECT_FALSE(guide(*b)) << b->Object().Name();
    EXPECT_FALSE(level->isMovingBumper());
}

// A free unlocked nail shows its guide during a drag; a locked one never does.
TEST_F(DragDropTest, OnlyFreeUnlockedNailsOfferTheirGuide) {
    BuildRow({{0, 2}}, {true, true, true, false});
    level->OnDragBumper(BumperOn(nails[0]));
    EXPECT_TRUE(nails[1]->Object().FindChild("RangeLine")->ActiveSelf());
    EXPECT_FALSE(nails[3]->Object().FindChild("RangeLine")->ActiveSelf());
    level->OnDropBumper();
    EXPECT_FALSE(nails[1]->Object().FindChild("RangeLine")->ActiveSelf());
}

// Two bumpers of the largest even numbers merge at the largest number instead of wrapping.
TEST_F(DragDropTest, MergeDoublingStopsAtTheLargestNumber) {
    // Past 32 bits the doubling is exact; past 63 it stops at the largest amount.
    const Amount big = (Amount{1} << 62) + 5;
    BuildRow({{0, big}, {1, big}, {2, 3000000000LL}, {3, 3000000000LL}});
    LogCapture log;
    DragAndDrop(nailPos[0], nailPos[1]);
    ASSERT_NE(BumperOn(nails[1]), nullptr);
    EXPECT_EQ(BumperOn(nails[1])->currentNumber(), kMaxAmount);
    EXPECT_EQ(SavedNumber(1), kMaxAmount);
    DragAndDrop(nailPos[2], nailPos[3]);
    ASSERT_NE(BumperOn(nails[3]), nullptr);
    EXPECT_EQ(BumperOn(nails[3])->currentNumber(), 6000000000LL);
    EXPECT_EQ(SavedNumber(3), 6000000000LL);
}


// The search entries are reused from drag to drag. An entry left from an earlier drag that names
// a nail filled since then is no drop target: the bumper returns, and the record of the bumper
// now on that nail is kept.
TEST_F(DragDropTest, StaleEntryOfASlotFilledSinceIsNoDropTarget) {
    BuildRow({{0, 2}, {2, 4}});
    Bump* two = BumperOn(nails[0]);
    Bump* four = BumperOn(nails[2]);
    ASSERT_TRUE(two && four);

    // Past the 4 and the free nail 1 (nearest first: itself, the 4, nail 1), then out into empty
    // space, where it finds only itself and glides back; its entries still name the 4 and nail 1.
    const Vec3 nearBoth{0.8f, 2, 0}, empty{0.8f, -1, 0};
    Press(nailPos[0]);
    DragTo(nailPos[0], nearBoth);
    DragTo(nearBoth, empty, 1);
    Release(empty);
    Settle();
    ASSERT_EQ(two->parentNail(), nails[0]);

    // The 4 moves onto nail 1.
    Press(nailPos[2]);
    DragTo(nailPos[2], nailPos[1], 1);
    Release(nailPos[1]);
    ASSERT_EQ(four->parentNail(), nails[1]);
    ASSERT_EQ(SavedNumber(1), 4);

    // Released beside the 4: the fresh hits are itself and the 4, the third entry is nail 1.
    const Vec3 besideFour{-0.8f, 2, 0};
    Press(nailPos[0]);
    DragTo(nailPos[0], besideFour, 1);
    Release(besideFour);
    Settle();
    EXPECT_EQ(two->parentNail(), nails[0]);
    EXPECT_EQ(two->Object().Position(), nailPos[0]);
    EXPECT_EQ(SavedNumber(1), 4);
    EXPECT_EQ(SavedNumber(0), 2);
    EXPECT_EQ(four->parentNail(), nails[1]);
}


// Picked up again while still gliding back and dropped on a free nail: it rests on that nail,
// where its record says it is, and the glide does not pull it back.
TEST_F(DragDropTest, RegrabDuringTheGlideBackEndsOnTheNewSlot) {
    BuildRow({{0, 4}, {1, 2}});
    Bump* four = BumperOn(nails[0]);
    ASSERT_TRUE(four);
    // Straight onto the 2 in one move: no merge, nothing else found, the glide back begins.
    Press(nailPos[0]);
    DragTo(nailPos[0], nailPos[1], 1);
    Release(nailPos[1]);
    const Vec3 gliding = four->Object().Position();
    ASSERT_GT((Flat(gliding) - nailPos[0]).Length(), 0.3f);

    Press(Flat(gliding));
    ASSERT_TRUE(level->isMovingBumper());
    DragTo(Flat(gliding), nailPos[3], 1);
    Release(nailPos[3]);
    Settle();
    EXPECT_EQ(four->parentNail(), nails[3]);
    EXPECT_EQ(four->Object().Position(), nailPos[3]);
    EXPECT_EQ(SavedNumber(3), 4);
    EXPECT_FALSE(RecordExists("Bumper_0"));
    EXPECT_TRUE(nails[0]->Object().ActiveSelf());
    EXPECT_FALSE(nails[3]->Object().ActiveSelf());
}


// The preview copy follows the bumper: lifted while held, left at the point of release while
// the bumper glides back, then at rest where the bumper rests; a merged-away bumper's copy goes.
TEST_F(DragDropTest, PreviewCopyRestsWhereTheBumperRests) {
    BuildRow({{0, 4}, {1, 2}, {2, 2}}, {}, true);
    ASSERT_NE(preview, nullptr);
    auto copyOf = [&](Bump* b) -> SceneObject& {
        const auto& list = level->bumpers();
        auto i = static_cast<size_t>(std::find(list.begin(), list.end(), Ref<Bump>(b)) - list.begin());
        return preview->bumpersInPhysicsScene().at(i)->Object();
    };
    Bump* four = BumperOn(nails[0]);
    ASSERT_TRUE(four);

    Press(nailPos[0]);
    DragTo(nailPos[0], nailPos[1], 1);
    Release(nailPos[1]);
    Settle();
    EXPECT_EQ(four->Object().Position(), nailPos[0]);
    EXPECT_EQ(copyOf(four).Position(), nailPos[0]);
    EXPECT_FALSE(copyOf(four).GetBehaviour<Bump>()->collider()->IsTrigger());

    Bump* dragged = BumperOn(nails[1]);
    DragAndDrop(nailPos[1], nailPos[2]);
    EXPECT_FALSE(copyOf(dragged).ActiveSelf());
    EXPECT_EQ(copyOf(BumperOn(nails[2])).Position(), nailPos[2]);
}


// With the tray full the bumper purchase is off; a bumper that leaves a box turns it back on.
TEST_F(DragDropTest, LeavingTheTrayReenablesTheBumperPurchase) {
    BuildRow({{0, 2}, {21, 8}});
    ASSERT_TRUE(addBumperButton->Interactable());
    DragAndDrop(nailPos[0], boxPos[0]);
    ASSERT_EQ(level->emptyBoxIndex(), -1);
    manager->UpdateUi();
    EXPECT_FALSE(addBumperButton->Interactable());

    DragAndDrop(boxPos[0], nailPos[2]);
    EXPECT_EQ(level->emptyBoxIndex(), 0);
    EXPECT_TRUE(addBumperButton->Interactable());
}


// The full-screen main button sees every press too. A press that picks up a bumper neither
// aims nor starts the faster pressed shooting, and the level is not left "pressed" after the
// drop; a press on empty field still aims and presses. The event system hands a press to the
// collider under it before the UI's pointer-down, so the bumper is moving when the button hears it.
TEST_F(DragDropTest, PickingUpABumperDoesNotPressTheMainButton) {
    BuildRow({{0, 2}});
    Scene& s = runtime.MainScene();
    SceneObject& canvas = s.CreateObject("Canvas");
    canvas.AddBehaviour<Canvas>();
    canvas.AddBehaviour<GraphicRaycaster>();
    SceneObject& main = s.CreateObject("MainButton", &canvas);
    auto& rect = main.AddBehaviour<RectTransform>();
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
    main.AddBehaviour<Image>();
    auto& button = main.AddBehaviour<Tessoric::Quillmoor::MainButton>();
    ASSERT_TRUE(testsupport::FieldSetter().Ref("_manager", manager).Apply(button).empty());
    runtime.Run(1);

    Press({3, -3, 0});
    EXPECT_TRUE(level->isPressing()) << "a press on empty field presses the main button";
    Release({3, -3, 0});
    EXPECT_FALSE(level->isPressing());
    const Vec3 aim = level->shotDirection();

    Press(nailPos[0]);
    DragTo(nailPos[0], nailPos[2]);
    EXPECT_TRUE(level->isMovingBumper());
    EXPECT_FALSE(level->isPressing());
    EXPECT_EQ(level->shotDirection(), aim);
    Release(nailPos[2]);
    EXPECT_FALSE(level->isPressing());
    EXPECT_EQ(level->shotDirection(), aim);
    EXPECT_NE(BumperOn(nails[2]), nullptr);
}

}  // namespace
}  // namespace bumpertest
