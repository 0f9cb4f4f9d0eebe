#include "BumperField.h"

#include "platform/core/Log.h"

namespace bumpertest {
namespace {

class NailShooterTest : public BumperField {
protected:
    static std::string Price(Behaviour& b) { return b.Object().FindPath("Locked/Price")->GetBehaviour<TextLabel>()->Text(); }
    static Color PriceColor(Behaviour& b) {
        return b.Object().FindPath("Locked/Price")->GetBehaviour<TextLabel>()->GetColor();
    }
    static Button& UnlockButton(Behaviour& b) {
        return *b.Object().FindPath("Locked/UnlockButton")->GetBehaviour<Button>();
    }
    static bool Shown(Behaviour& b, const char* look) { return b.Object().FindChild(look)->ActiveSelf(); }
};

// Every locked nail offers the same next unlock; after one unlock the price of the next one
// (the list's second entry at ratio 1) shows on the others.
TEST_F(NailShooterTest, LockedNailsOfferTheNextUnlockPrice) {
    Layout layout;
    layout.nails = {{-2, 2, 0}, {0, 2, 0}, {2, 2, 0}};
    layout.nailUnlocked = {false, false, false};
    layout.bumperBoxUnlockPrices = {100, 300};
    layout.initMoney = 1000;
    Build(layout);
    for (Nail* n : nails) {
        EXPECT_EQ(Price(*n), "100");
        EXPECT_TRUE(Shown(*n, "Locked"));
        EXPECT_FALSE(Shown(*n, "Unlocked"));
    }
    LogCapture log;

    UnlockButton(*nails[0]).Click();

    EXPECT_TRUE(log.Has(LogLevel::Info, "Unlock: Nail0"));
    EXPECT_TRUE(nails[0]->isUnlock());
    EXPECT_TRUE(Shown(*nails[0], "Unlocked"));
    EXPECT_FALSE(Shown(*nails[0], "Locked"));
    EXPECT_EQ(manager->currentMoney(), 900);
    EXPECT_EQ(Price(*nails[1]), "300");
    EXPECT_EQ(Price(*nails[2]), "300");
    auto record = runtime.Store()->OpenRead("Nail_0");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->ReadBool("Nail_0"));

    // A second unlock of the same nail changes nothing and charges nothing.
    manager->Unlock(*nails[0]);
    EXPECT_EQ(manager->currentMoney(), 900);
    EXPECT_EQ(log.Count(LogLevel::Info, "Unlock: Nail0"), 1);
}

// An unaffordable unlock: the button does not unlock, though it still catches touches (a press
// there aims, a tap is refused), and the price shows the "cannot unlock" colour. Money enough
// turns it back.
TEST_F(NailShooterTest, UnaffordableNailUnlockDoesNotUnlockButStillCatchesTouches) {
    Layout layout;
    layout.nails = {{0, 2, 0}};
    layout.nailUnlocked = {false};
    layout.bumperBoxUnlockPrices = {100};
    layout.initMoney = 99;
    Build(layout);
    Button& button = UnlockButton(*nails[0]);
    EXPECT_FALSE(button.Interactable());
    EXPECT_TRUE(button.TargetGraphic()->RaycastTarget());
    EXPECT_EQ(PriceColor(*nails[0]), kCannotUnlock);
    button.Click();
    EXPECT_FALSE(nails[0]->isUnlock());

    manager->AddMoney(1);
    EXPECT_TRUE(button.Interactable());
    EXPECT_TRUE(button.TargetGraphic()->RaycastTarget());
    EXPECT_EQ(PriceColor(*nails[0]), Color::White());
}

// A saved flag restores the nail's look; a record without the flag counts as locked.
TEST_F(NailShooterTest, NailFlagIsRestoredFromItsRecord) {
    runtime.Store()->OpenWrite("Nail_0").Write("Nail_0", true).Commit();
    runtime.Store()->OpenWrite("Nail_1").Write("Other", 1).Commit();
    Layout layout;
    layout.nails = {{-1, 2, 0}, {1, 2, 0}};
    layout.nailUnlocked = {false, true};
    Build(layout);
    EXPECT_TRUE(nails[0]->isUnlock());
    EXPECT_TRUE(Shown(*nails[0], "Unlocked"));
    EXPECT_FALSE(nails[1]->isUnlock());
    EXPECT_TRUE(Shown(*nails[1], "Locked"));
    nails[0]->ResetData();
    EXPECT_FALSE(RecordExists("Nail_0"));
    EXPECT_TRUE(Shown(*nails[0], "Unlocked")) << "the look stays";
}

// Four shooters: the unlocked ones plus the next are shown; each unlock reveals one more.
// Only shooters whose launch point is active play the upgrade effect.
TEST_F(NailShooterTest, ShootersShownAreTheUnlockedOnesAndTheNext) {
    Layout layout;
    layout.shooters = 4;
    layout.shooterUnlockPrices = {100, 200, 300};
    layout.initMoney = 1000;
    Build(layout);
    auto visible = [&] {
        std::vector<bool> v;
        for (Shooter* s : shooters) v.push_back(s->Object().ActiveSelf());
        return v;
    };
    EXPECT_EQ(visible(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(Price(*shooters[1]), "100");

    level->PlayShooterEffect();
    EXPECT_TRUE(shooters[0]->Object().FindChild("Effect")->GetBehaviour<ParticleEffect>()->IsPlaying());
    EXPECT_FALSE(shooters[1]->Object().FindChild("Effect")->GetBehaviour<ParticleEffect>()->IsPlaying())
        << "locked and visible: its launch point is inactive";

    LogCapture log;
    UnlockButton(*shooters[1]).Click();
    EXPECT_TRUE(log.Has(LogLevel::Info, "Unlock: Shooter1"));
    EXPECT_EQ(manager->currentMoney(), 900);
    EXPECT_EQ(visible(), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(Price(*shooters[2]), "200");
    EXPECT_TRUE(shooters[1]->Object().FindChild("Effect")->GetBehaviour<ParticleEffect>()->IsPlaying());
    auto record = runtime.Store()->OpenRead("Shooter1");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->ReadBool("Shooter1"));

    UnlockButton(*shooters[2]).Click();
    EXPECT_EQ(visible(), (std::vector<bool>{true, true, true, true}));

    // Unlocking an unlocked shooter only logs; it is not charged again.
    manager->Unlock(*shooters[1]);
    EXPECT_EQ(log.Count(LogLevel::Info, "Unlock: Shooter1"), 2);
    EXPECT_EQ(manager->currentMoney(), 700);
}

TEST_F(NailShooterTest, ShooterUnlockIsRestoredAndReset) {
    runtime.Store()->OpenWrite("Shooter1").Write("Shooter1", true).Commit();
    Layout layout;
    layout.shooters = 3;
    Build(layout);
    EXPECT_TRUE(shooters[1]->isUnlock());
    EXPECT_TRUE(Shown(*shooters[1], "Unlocked"));
    EXPECT_FALSE(shooters[2]->isUnlock());
    shooters[1]->ResetData();
    EXPECT_FALSE(RecordExists("Shooter1"));
}

// Shots faster than the punch: each shot completes the previous punch first, so every punch
// starts from the rest scale and the head is back at rest at the end.
TEST_F(NailShooterTest, ShotPunchRestartsFromRest) {
    Layout layout;
    Build(layout);
    SceneObject& head = *shooters[0]->Object().FindPath("Model/Head");
    const Vec3 rest = head.LocalScale();
    bool moved = false;
    for (int shot = 0; shot < 5; ++shot) {
        shooters[0]->PlayShotAnimation();
        EXPECT_EQ(head.LocalScale(), rest) << "shot " << shot;
        for (int frame = 0; frame < 6; ++frame) {
            runtime.Run(1);
            moved = moved || !(head.LocalScale() == rest);
        }
    }
    EXPECT_TRUE(moved);
    runtime.RunSeconds(0.4f);
    EXPECT_EQ(head.LocalScale(), rest);
}

}  // namespace
}  // namespace bumpertest
