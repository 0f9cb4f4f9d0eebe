// The first touches of the shipped game scene, with a finger: a press anywhere in the field aims
// and puts the title card away, lock plates included; a lock unlocks on a tap only; a tap on
// what cannot be paid yet is answered with a shake and the refusal notification.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "game/GameEvents.h"
#include "game/bumpers/Nail.h"
#include "game/economy/Manager.h"
#include "game/field/Level.h"
#include "game/visuals/RefusalShake.h"
#include "platform/core/EventBus.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "support/GameSceneStart.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using platform::InputEvent;
using platform::Vec2;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Level 1's locked nail 0 stands at (-3, 4), its plate at 60 pixels a unit around (270, 480);
// the BALL +1 button is the middle one at the bottom.
constexpr Vec2 kNail0Plate{90, 720}, kBallButton{270, 56};

class FirstTouchTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    fs::path saves = temp / "saves";
    platform::Runtime runtime;
    platform::SceneObject* root = nullptr;
    Manager* manager = nullptr;
    Level* level = nullptr;

    // The game on level 1 with `money` held (no record: a first launch), after the slide-in.
    void Start(int money = -1) {
        fs::create_directories(saves);
        if (money >= 0)
            std::ofstream(saves / "Manager.json")
                << R"({"CurrentMoney":)" << money << R"(,"BumperCountLevel":1,"BallNumberLevel":1,"ShotSpeedLevel":1,)"
                << R"("UnlockBumperBoxCount":0,"UnlockShooterCount":0,"LevelIndex":0,"TotalMoney":0})";
        std::string error;
        root = testsupport::StartGameScene(runtime, saves, error);
        ASSERT_TRUE(root) << error;
        Frames(30);
        manager = root->GetBehaviourInChildren<Manager>();
        level = root->GetBehaviourInChildren<Level>();
        ASSERT_TRUE(manager && level);
        platform::EventBus::ResetCounts();
    }
    void TearDown() override {
        if (runtime.Store()) runtime.Store()->WaitIdle();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Frame(kFrame);
    }
    void Push(InputEvent::Type type, Vec2 at) { runtime.Inputs().Push({type, at}); }
    // Press and release in place: a tap.
    void Tap(Vec2 at) {
        Push(InputEvent::Type::PointerDown, at);
        Frames(3);
        Push(InputEvent::Type::PointerUp, at);
        Frames(2);
    }
    Nail& Nail0() { return *level->nails().front().Get(); }
    bool TitleShown() {
        platform::SceneObject* panel = root->FindPath("HUD/StartPanel");
        return panel && panel->ActiveInHierarchy();
    }
    // The aim's direction from shooter 0 toward a screen point, as the level works it out.
    static float AimX(const Level& l) { return l.shotDirection().x; }
};

}  // namespace

// A press on a lock plate that then drags is an aim: the title card goes, the shooters turn to the
// finger, and the lock stays locked even with money enough.
TEST_F(FirstTouchTest, APressOnALockPlateAimsAndPutsTheTitleAwayWithoutUnlocking) {
    Start();
    ASSERT_TRUE(TitleShown()) << "a first launch greets with the title";
    manager->AddMoney(1000);
    Frames(1);
    ASSERT_FALSE(Nail0().isUnlock());
    Push(InputEvent::Type::PointerDown, kNail0Plate);
    Frames(2);
    EXPECT_FALSE(TitleShown());
    EXPECT_LT(AimX(*level), -0.5f) << "aims left, at the plate";
    for (int i = 1; i <= 6; ++i) {
        Push(InputEvent::Type::PointerMove, kNail0Plate + Vec2{30.0f * static_cast<float>(i), -10.0f * static_cast<float>(i)});
        Frames(1);
    }
    const float draggedAim = AimX(*level);
    EXPECT_GT(draggedAim, -0.5f) << "the drag moved the aim with the finger";
    Push(InputEvent::Type::PointerUp, kNail0Plate + Vec2{180, -60});
    Frames(2);
    EXPECT_FALSE(Nail0().isUnlock()) << "a drag is not a tap";
    EXPECT_EQ(platform::EventBus::Count(GameEvents::kUnlock), 0);
}

// A tap on a lock that can be paid unlocks it (and aimed as it was pressed); a tap on one that
// cannot shakes the plate and refuses, leaving money and lock as they were.
TEST_F(FirstTouchTest, ATapUnlocksWhatCanBePaidAndRefusesWhatCannot) {
    Start(10);
    EXPECT_FALSE(TitleShown()) << "a saved game starts without the title";
    platform::SceneObject* plate = Nail0().Object().FindPath("Lock");
    ASSERT_TRUE(plate);
    const float rest = plate->LocalPosition().x;
    Push(InputEvent::Type::PointerDown, kNail0Plate);
    Frames(2);
    Push(InputEvent::Type::PointerUp, kNail0Plate);
    runtime.Frame(kFrame);
    EXPECT_EQ(platform::EventBus::Count(GameEvents::kRefused), 1);
    EXPECT_FALSE(Nail0().isUnlock());
    EXPECT_EQ(manager->currentMoney(), 10);
    Frames(3);
    EXPECT_NE(plate->LocalPosition().x, rest) << "the plate shakes";
    Frames(40);
    EXPECT_FLOAT_EQ(plate->LocalPosition().x, rest) << "and comes to rest where it was";

    manager->AddMoney(1000);
    Frames(1);
    const Amount before = manager->currentMoney();
    Tap(kNail0Plate);
    EXPECT_TRUE(Nail0().isUnlock());
    EXPECT_LT(manager->currentMoney(), before);
    EXPECT_EQ(platform::EventBus::Count(GameEvents::kRefused), 1) << "no refusal for a tap that pays";
    EXPECT_LT(AimX(*level), -0.5f) << "the press aimed too";
}

// A purchase button that cannot be paid: a tap shakes its face sideways and refuses; the face
// comes back to its place, and nothing was bought.
TEST_F(FirstTouchTest, ATapOnAPurchaseThatCannotBePaidShakesItAndRefuses) {
    Start(0);
    platform::SceneObject* face = root->FindPath("HUD/Bottom/AddNumber/Face");
    ASSERT_TRUE(face);
    auto* rect = face->GetBehaviour<platform::RectTransform>();
    const Vec2 rest = rect->AnchoredPosition();
    auto* shake = root->FindPath("HUD/Bottom/AddNumber")->GetBehaviour<RefusalShake>();
    ASSERT_TRUE(shake);
    Tap(kBallButton);
    EXPECT_EQ(platform::EventBus::Count(GameEvents::kRefused), 1);
    EXPECT_EQ(platform::EventBus::Count(GameEvents::kPurchase), 0);
    EXPECT_EQ(manager->ballNumberLevel(), 1);
    EXPECT_TRUE(shake->Shaking());
    EXPECT_NE(rect->AnchoredPosition().x, rest.x);
    Frames(40);
    EXPECT_FALSE(shake->Shaking());
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, rest.x);
}
