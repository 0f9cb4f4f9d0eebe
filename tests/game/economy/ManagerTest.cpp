#include "game/economy/ManagerScene.h"

#include <climits>
#include <string_view>

#include "support/FieldSetter.h"

using namespace economytest;

namespace {

class ManagerTest : public ManagerScene {};

// With no record on disk, money comes from initMoney, the three purchase levels begin at 1 and the
// level index at 0. The test then follows the same manager into play to show when its own record
// first appears.
TEST_F(ManagerTest, FirstStartOnACleanDevice) {
    Start(Tuning({{"initMoney", 40}}));
    Manager& m = *s->manager;
    EXPECT_EQ(m.state(), State::PreGame);
    EXPECT_EQ(m.currentMoney(), 40);
    EXPECT_EQ(m.bumperCountLevel(), 1);
    EXPECT_EQ(m.ballNumberLevel(), 1);
    EXPECT_EQ(m.speedLevel(), 1);
    EXPECT_EQ(m.levelIndex(), 0);
    EXPECT_EQ(m.ballNumber(), 1);
    // The level writes its record at once; the manager's waits for the first refresh in play.
    EXPECT_EQ(FileText("Level"), std::optional<std::string>("{\"ShotInterval\":1000.0,\"MoneyObjectCount\":0}"));
    EXPECT_FALSE(FileText("Manager"));
    EXPECT_FALSE(s->completeLabel->ActiveSelf());
    EXPECT_FALSE(s->failedLabel->ActiveSelf());

    // The HUD is filled in during the slide-in already.
    EXPECT_EQ(s->moneyText->Text(), "40");
    EXPECT_EQ(s->bumperPrice->GetText(), "$50");
    EXPECT_EQ(s->numberPrice->GetText(), "$50");
    EXPECT_EQ(s->speedPrice->GetText(), "$50");
    EXPECT_EQ(s->bumperNumberText->Text(), "2");
    EXPECT_EQ(s->ballNumberText->Text(), "1");
    EXPECT_EQ(s->goalText->GetText(), "0 / 10K");

    Run(kSlideIn);
    EXPECT_EQ(m.state(), State::Game);
    m.AddMoney(1010);
    // The arguments of ManagerRecord are, in order, money held, bumper level, ball number level,
    // speed level, the two unlock counts, level index and earned total. Here 40 + 1010 gives 1050
    // held, while the earned total is 1010 because the starting money is not earned.
    EXPECT_EQ(FileText("Manager"), ManagerRecord(1050, 1, 1, 1, 0, 0, 0, 1010));
    EXPECT_EQ(s->moneyText->Text(), "1.1K");
    EXPECT_EQ(s->goalText->GetText(), "1K / 10K");
    // Goal progress uses the earned total and not the money held: 1010 / 10000 = 0.101, where 1050
    // would give 0.105.
    EXPECT_FLOAT_EQ(s->goalSlider->Value(), 0.101f);
}

TEST_F(ManagerTest, ButtonsFollowMoneyWithTheCannotBuyColour) {
    // At level 1 each of the three prices is 50, so 49 is one short. The later AddMoney(1) makes
    // money equal to price, which must already be enough to buy.
    StartAndPlay(Tuning({{"initMoney", 49}}));
    Manager& m = *s->manager;
    const Color faded{1, 1, 1, 0.4f};
    m.UpdateUi();
    for (Button* b : {s->bumperButton, s->numberButton, s->speedButton}) EXPECT_FALSE(b->Interactable());
    for (Text* t : {s->bumperPrice, s->numberPrice, s->speedPrice}) EXPECT_EQ(t->GetColor(), faded);

    m.AddMoney(1);
    // No UpdateUi call is needed here, since AddMoney refreshes the buttons and price colours
    // itself.
    for (Button* b : {s->bumperButton, s->numberButton, s->speedButton}) EXPECT_TRUE(b->Interactable());
    for (Text* t : {s->bumperPrice, s->numberPrice, s->speedPrice}) EXPECT_EQ(t->GetColor(), Color::White());
}

// A price that reached the amount's limit reads "Max" and is never sold, whatever the money held
// (a wrapped price of a negative amount used to make one click yield the largest money).
TEST_F(ManagerTest, ASaturatedPriceShowsMaxAndCannotBeBought) {
    WriteRecord("Manager", ManagerRecord(kMaxAmount, 1, 1, 1, 0, 0, 0, 0));
    StartAndPlay(Tuning({{"_priceRatio", {5000000000000000000LL}}}));
    Manager& m = *s->manager;
    for (Button* b : {s->bumperButton, s->numberButton, s->speedButton}) EXPECT_FALSE(b->Interactable());
    for (Text* t : {s->bumperPrice, s->numberPrice, s->speedPrice}) EXPECT_EQ(t->GetText(), "Max");
    m.AddBumper();
    m.AddNumber();
    m.AddSpeed();
    EXPECT_EQ(m.currentMoney(), kMaxAmount);
    EXPECT_EQ(m.bumperCountLevel(), 1);
    EXPECT_EQ(CurrentLevel()->emptyBoxIndex(), 0);
}

TEST_F(ManagerTest, BumperPurchaseFillsTheTrayUntilTheButtonStaysOff) {
    // The second argument gives the tray a single box: the empty index goes from 0 straight to -1
    // after one purchase. With the default scene it goes to 1 instead, as the restart test shows.
    StartAndPlay(Tuning({{"initMoney", 1000}}), 1);
    Manager& m = *s->manager;
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->emptyBoxIndex(), 0);

    m.AddBumper();
    EXPECT_EQ(m.currentMoney(), 950);
    EXPECT_EQ(m.bumperCountLevel(), 2);
    // -1 means that no box is free. The bumper button depends on this as well as on money, so it
    // stays off although 950 would cover the next price of 100.
    EXPECT_EQ(level->emptyBoxIndex(), -1);
    EXPECT_EQ(s->bumperPrice->GetText(), "$100");
    // Money enough for the next one, but no free box.
    EXPECT_FALSE(s->bumperButton->Interactable());
    EXPECT_EQ(s->bumperPrice->GetColor(), Manager::cannotBuyColor());
    EXPECT_TRUE(s->numberButton->Interactable());
    // The new bumper is saved under its own record at once, carrying the starting bumper number of
    // the level, which is 2 at ratio 1.
    EXPECT_EQ(FileText("Bumper_20"), std::optional<std::string>(
                                         "{\"Position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"CurrentNumber\":2}"));
    EXPECT_EQ(FileText("Manager"), ManagerRecord(950, 2, 1, 1, 0, 0, 0, 0));
}

TEST_F(ManagerTest, NumberPurchaseRaisesTheBallNumberByTheLevelRatio) {
    // Level index 1 has price ratio 4, and the ratio scales more than prices: the ball number
    // starts at 4 and the bumper number at 2 × 4 = 8. The ball number price is 50 × 1 × 4 = 200,
    // and after the purchase 50 × 2 × 4 = 400.
    WriteRecord("Manager", ManagerRecord(5000, 1, 1, 1, 0, 0, 1, 0));
    StartAndPlay();
    Manager& m = *s->manager;
    EXPECT_EQ(m.ballNumber(), 4);
    EXPECT_EQ(s->numberPrice->GetText(), "$200");
    EXPECT_EQ(s->bumperNumberText->Text(), "8");
    m.AddNumber();
    EXPECT_EQ(m.currentMoney(), 4800);
    EXPECT_EQ(m.ballNumber(), 8);
    EXPECT_EQ(s->ballNumberText->Text(), "8");
    EXPECT_EQ(s->numberPrice->GetText(), "$400");
}

TEST_F(ManagerTest, SpeedLevelTenIsTheLastPurchase) {
    // Speed level 10 is the last one that still has a price, 50 × 10 = 500. Buying it leads to
    // level 11, where the button shows Max and no amount of money turns it on again.
    WriteRecord("Manager", ManagerRecord(100000, 1, 1, 10, 0, 0, 0, 0));
    StartAndPlay();
    Manager& m = *s->manager;
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(s->speedPrice->GetText(), "$500");
    EXPECT_TRUE(s->speedButton->Interactable());

    m.AddSpeed();
    EXPECT_EQ(m.speedLevel(), 11);
    EXPECT_EQ(m.currentMoney(), 99500);
    // One purchase multiplies the interval by 0.9 once, so 1000 becomes 900. The interval lives in
    // the Level record and is not recomputed from the speed level; with no such record on disk it
    // began at 1000 despite the restored level 10.
    EXPECT_FLOAT_EQ(level->shotInterval(), 900.0f);
    EXPECT_EQ(FileText("Level"), std::optional<std::string>("{\"ShotInterval\":900.0,\"MoneyObjectCount\":0}"));
    EXPECT_EQ(s->speedPrice->GetText(), "Max");
    EXPECT_FALSE(s->speedButton->Interactable());
    m.AddMoney(1000000);
    EXPECT_FALSE(s->speedButton->Interactable());
    EXPECT_EQ(s->speedPrice->GetColor(), Manager::cannotBuyColor());
}

TEST_F(ManagerTest, PurchasesOutsidePlayDoNothing) {
    // 100 covers any one of the 50-money purchases, so it is the PreGame state and not a lack of
    // money that refuses them.
    Start(Tuning({{"initMoney", 100}}));
    Manager& m = *s->manager;
    ASSERT_EQ(m.state(), State::PreGame);
    m.AddBumper();
    m.AddNumber();
    m.AddSpeed();
    EXPECT_EQ(m.currentMoney(), 100);
    EXPECT_EQ(m.bumperCountLevel(), 1);
    EXPECT_EQ(m.ballNumberLevel(), 1);
    EXPECT_EQ(m.speedLevel(), 1);
    EXPECT_EQ(CurrentLevel()->emptyBoxIndex(), 0);
    // Money is counted and shown, but saved only at the next refresh during play.
    m.AddMoney(5);
    EXPECT_EQ(s->moneyText->Text(), "105");
    EXPECT_FALSE(FileText("Manager"));
}

// The buttons find their handlers by text name, so a renamed action still compiles and would be
// noticed only at run time. This calls each handler the way a click does, with the object that
// carries the manager, and expects three purchases of 50 to leave 850.
TEST_F(ManagerTest, HudButtonsReachThePurchasesThroughTheirActions) {
    StartAndPlay(Tuning({{"initMoney", 1000}}));
    for (const char* action : {"Manager.AddBumper", "Manager.AddNumber", "Manager.AddSpeed"}) {
        const ClickBindings::Action* bound = ClickBindings::Find(action);
        // Stops before the call below would go through a null pointer, and prints the name that
        // was not found.
        ASSERT_NE(bound, nullptr) << action;
        (*bound)(s->manager->Object());
    }
    EXPECT_EQ(s->manager->currentMoney(), 850);
    EXPECT_EQ(s->manager->bumperCountLevel(), 2);
    EXPECT_EQ(s->manager->ballNumberLevel(), 2);
    EXPECT_EQ(s->manager->speedLevel(), 2);
}

TEST_F(ManagerTest, UnlockPricesHoldAtTheLastEntryOfTheList) {
    WriteRecord("Manager", ManagerRecord(100000, 1, 1, 1, 0, 0, 1, 0));
    StartAndPlay();
    Manager& m = *s->manager;
    // List {100, 300} at ratio 4.
    const int expected[] = {400, 1200, 1200};
    Amount money = m.currentMoney();
    for (int price : expected) {
        m.UnlockBumperBox();
        money -= price;
        EXPECT_EQ(m.currentMoney(), money) << price;
    }
    EXPECT_EQ(m.unlockBumperBoxCount(), 3);
    m.UnlockShooter();
    m.UnlockShooter();
    EXPECT_EQ(m.currentMoney(), money - 2 * 2000);
    EXPECT_EQ(m.unlockShooterCount(), 2);
}

TEST_F(ManagerTest, NailAndShooterUnlocksChargeTheManager) {
    StartAndPlay(Tuning({{"initMoney", 1000}}));
    Level* level = CurrentLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->nails().size(), 1u);
    s->manager->Unlock(*level->nails().front());
    s->manager->Unlock(*level->shooters().front());
    EXPECT_EQ(s->manager->currentMoney(), 400);
    EXPECT_EQ(FileText("Nail_0"), std::optional<std::string>("{\"Nail_0\":true}"));
    EXPECT_EQ(FileText("S1"), std::optional<std::string>("{\"S1\":true}"));
    EXPECT_EQ(FileText("Manager"), ManagerRecord(400, 1, 1, 1, 1, 1, 0, 0));
}

TEST_F(ManagerTest, TheGoalCompletesExactlyWhenReached) {
    StartAndPlay(Tuning({{"_goalMoney", {100, 1000}}}));
    Manager& m = *s->manager;
    // One below the goal must leave play running. The next unit reaches 100 exactly, so the
    // comparison has to accept equality.
    m.AddMoney(99);
    EXPECT_EQ(m.state(), State::Game);
    EXPECT_EQ(s->goalText->GetText(), "99 / 100");
    m.AddMoney(1);
    EXPECT_EQ(m.state(), State::GameOver);
    EXPECT_FLOAT_EQ(s->goalSlider->Value(), 1.0f);
}

TEST_F(ManagerTest, CompletionShowsTheLabelResetsTheLevelAndMovesOn) {
    StartAndPlay(Tuning({{"initMoney", 1000}, {"_goalMoney", {100, 1000}}}));
    Manager& m = *s->manager;
    m.AddBumper();
    m.AddNumber();
    s->manager->Unlock(*CurrentLevel()->nails().front());
    s->manager->Unlock(*CurrentLevel()->shooters().front());
    LogCapture log;
    m.AddMoney(100);
    ASSERT_EQ(m.state(), State::GameOver);
    EXPECT_TRUE(s->completeLabel->ActiveSelf());
    EXPECT_EQ(s->completeLabel->LocalScale(), (Vec3{0, 0, 0}));

    Run(0.5f);
    EXPECT_FALSE(s->particle->IsPlaying());
    Run(0.55f);
    EXPECT_TRUE(s->particle->IsPlaying());
    Run(0.4f);
    EXPECT_NEAR(s->completeLabel->LocalScale().x, 1.0f, 1e-4f);

    // Cash still arriving during the routine counts; it is saved nowhere until play resumes.
    m.AddMoney(30);
    EXPECT_EQ(m.totalMoneyCount(), 130);
    EXPECT_EQ(m.state(), State::GameOver);

    // The routine's waits end on frame boundaries; the slide-out that follows takes 0.25 s.
    Run(kCompletion - 1.45f + 0.1f);
    EXPECT_NEAR(s->completeLabel->LocalScale().x, 0.0f, 1e-4f);
    // The reset kept the money, zeroed the earned total and the counters, and saved the record
    // with the next level's index; every record of the level is gone, and the level's number in
    // play order is still the first one's until the next level is prepared.
    const int money = 1000 - 50 - 50 - 100 - 500 + 130;
    EXPECT_EQ(m.currentMoney(), money);
    EXPECT_EQ(m.totalMoneyCount(), 0);
    EXPECT_EQ(m.bumperCountLevel(), 1);
    EXPECT_EQ(m.ballNumberLevel(), 1);
    EXPECT_EQ(m.unlockBumperBoxCount(), 0);
    EXPECT_EQ(m.unlockShooterCount(), 0);
    EXPECT_EQ(RecordNames(), (std::vector<std::string>{"Manager", "Progress"}));
    EXPECT_EQ(FileText("Manager"), ManagerRecord(money, 1, 1, 1, 0, 0, 1, 0));
    EXPECT_EQ(FileText("Progress"), std::optional<std::string>("{\"LevelNumber\":1,\"LevelIndex\":0}"));

    // Slide-out, then the next level is prepared: a first play again, under the new index.
    Run(0.25f);
    EXPECT_EQ(m.levelIndex(), 1);
    EXPECT_EQ(m.levelNumber(), 2);
    EXPECT_EQ(FileText("Progress"), std::optional<std::string>("{\"LevelNumber\":2,\"LevelIndex\":1}"));
    EXPECT_EQ(m.state(), State::PreGame);
    EXPECT_EQ(s->goalText->GetText(), "0 / 1K");
    EXPECT_EQ(FileText("Manager"), ManagerRecord(money, 1, 1, 1, 0, 0, 1, 0));
    Run(kSlideIn);
    EXPECT_EQ(m.state(), State::Game);
    m.AddMoney(1);
    EXPECT_EQ(FileText("Manager"), ManagerRecord(money + 1, 1, 1, 1, 0, 0, 1, 1));
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0);
}

// Unlike completion, failure clears neither money, earned total, purchase levels nor the bumper
// records, and the level index stays. The money is 1000 - 50 + 20 = 970.
TEST_F(ManagerTest, FailureReplaysTheLevelWithNothingReset) {
    StartAndPlay(Tuning({{"initMoney", 1000}}));
    Manager& m = *s->manager;
    m.AddBumper();
    m.AddMoney(20);
    // Failed() does not just report a state: calling it starts the failure routine, which shows
    // the label and later plays the level again.
    ASSERT_TRUE(m.Failed());
    EXPECT_TRUE(s->failedLabel->ActiveSelf());
    Run(1 + 0.35f + 0.5f);
    EXPECT_NEAR(s->failedLabel->LocalScale().x, 1.0f, 1e-4f);
    // Covers the rest of the routine, the slide-out of 0.25 s and the slide-in of the same level,
    // with 0.1 s to spare for waits that end on frame boundaries.
    Run(0.5f + 0.25f + kSlideIn + 0.1f);
    EXPECT_EQ(m.state(), State::Game);
    EXPECT_FALSE(s->failedLabel->ActiveSelf());
    EXPECT_EQ(m.levelIndex(), 0);
    EXPECT_EQ(m.currentMoney(), 970);
    EXPECT_EQ(m.totalMoneyCount(), 20);
    EXPECT_EQ(m.bumperCountLevel(), 2);
    EXPECT_TRUE(FileText("Bumper_20"));
}

TEST_F(ManagerTest, RestartRestoresWhatWasSaved) {
    StartAndPlay(Tuning({{"initMoney", 1000}}));
    s->manager->AddBumper();
    s->manager->AddSpeed();
    s->manager->AddMoney(7);
    // Builds a new session on the same folder. No initMoney is passed, so the 907 below (1000 - 50
    // - 50 + 7) can only come from the record.
    Start();
    Manager& m = *s->manager;
    EXPECT_EQ(m.currentMoney(), 907);
    EXPECT_EQ(m.bumperCountLevel(), 2);
    EXPECT_EQ(m.speedLevel(), 2);
    EXPECT_EQ(m.totalMoneyCount(), 7);
    // The restored bumper occupies box 0 again, which makes box 1 the next free one.
    EXPECT_EQ(CurrentLevel()->emptyBoxIndex(), 1);
    EXPECT_FLOAT_EQ(CurrentLevel()->shotInterval(), 900.0f);
    EXPECT_EQ(s->moneyText->Text(), "907");
    EXPECT_EQ(s->speedPrice->GetText(), "$100");
}

// A game that stops at any moment between reaching the goal and the next level's first refresh
// goes on with the next level, numbered as play numbers it, with the finished level's records gone
// and the money kept; starting once more changes nothing.
TEST_F(ManagerTest, StoppingAtAnyMomentOfACompletionGoesOnWithTheNextLevel) {
    const ordered_json tuning = Tuning({{"initMoney", 1000}, {"_goalMoney", {100, 1000}}});
    struct Moment {
        const char* what;
        float seconds;
    };
    const Moment moments[] = {
        {"as the goal is reached", 0},
        {"while the label shows", 1.5f},
        {"during the slide-out, after the reset", kCompletion + 0.1f},
        {"during the next level's slide-in", kCompletion + 0.25f + 0.1f},
        {"in play, before any refresh", kCompletion + 0.25f + kSlideIn + 0.1f},
    };
    for (const Moment& moment : moments) {
        s.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        StartAndPlay(tuning);
        s->manager->AddBumper();
        s->manager->Unlock(*CurrentLevel()->nails().front());
        s->manager->AddMoney(100);
        ASSERT_EQ(s->manager->state(), State::GameOver) << moment.what;
        Run(moment.seconds);
        for (int start = 0; start < 2; ++start) {
            const std::string what = std::string(moment.what) + ", start " + std::to_string(start + 1);
            Start(tuning);
            Manager& m = *s->manager;
            EXPECT_EQ(m.levelIndex(), 1) << what;
            EXPECT_EQ(m.levelNumber(), 2) << what;
            EXPECT_EQ(m.totalMoneyCount(), 0) << what;
            EXPECT_EQ(m.currentMoney(), 1000 - 50 - 100 + 100) << what;
            EXPECT_EQ(m.bumperCountLevel(), 1) << what;
            EXPECT_EQ(m.unlockBumperBoxCount(), 0) << what;
            EXPECT_EQ(CurrentLevel()->emptyBoxIndex(), 0) << what;
            EXPECT_FALSE(FileText("Nail_0")) << what;
            EXPECT_EQ(s->goalText->GetText(), "0 / 1K") << what;
        }
        Run(kSlideIn);
        EXPECT_EQ(s->manager->state(), State::Game) << moment.what;
    }
}

// The level after the last one is the first again, and its number goes on.
TEST_F(ManagerTest, AStoppedCompletionOfTheLastLevelWrapsToTheFirst) {
    const ordered_json tuning = Tuning({{"_goalMoney", {100, 1000}}});
    WriteRecord("Manager", ManagerRecord(5000, 3, 2, 2, 0, 0, 1, 1000));
    WriteRecord("Progress", "{\"LevelNumber\":4,\"LevelIndex\":1}");
    LogCapture log;
    Start(tuning);
    Manager& m = *s->manager;
    EXPECT_EQ(m.levelIndex(), 0);
    EXPECT_EQ(m.levelNumber(), 5);
    EXPECT_EQ(m.bumperCountLevel(), 1);
    EXPECT_TRUE(log.Has(LogLevel::Info, "Level 4 was complete"));
    EXPECT_EQ(FileText("Manager"), ManagerRecord(5000, 1, 1, 1, 0, 0, 0, 0));
}

// Every value that play itself can write loads back as it was: an upgrade level bought at the
// last price that could be paid (its own price reads "Max"), the last speed level, the largest
// level index (its number stops at the largest 32-bit value instead of wrapping negative).
TEST_F(ManagerTest, EveryValuePlayCanWriteLoadsBack) {
    // Quadratic terms of a million price a level of a few million past the amount's limit.
    const ordered_json tuning = Tuning({{"_goalMoney", {INT_MAX}}, {"_addBumperPriceA", 1e6}, {"_ballNumberPriceA", 1e6}});
    std::string error;
    const std::shared_ptr<PlayerData> prices = PlayerData::FromJson(tuning, "test tuning", error);
    ASSERT_TRUE(prices) << error;
    // The first level whose price has saturated: play reaches it by buying the level before.
    auto firstMax = [](auto price) {
        std::int64_t low = 1, high = INT_MAX;
        while (low < high) {
            const std::int64_t mid = low + (high - low) / 2;
            if (PlayerData::Saturated(price(static_cast<int>(mid)))) high = mid;
            else low = mid + 1;
        }
        return static_cast<int>(low);
    };
    const int bumperMax = firstMax([&](int l) { return prices->AddBumperPrice(l); });
    const int numberMax = firstMax([&](int l) { return prices->BallNumberPrice(l); });
    ASSERT_FALSE(PlayerData::Saturated(prices->AddBumperPrice(bumperMax - 1)));
    struct Case {
        int bumper, number, speed, level;
        bool kept;
    };
    const Case cases[] = {
        {bumperMax, numberMax, 11, 0, true},
        {bumperMax + 1, 1, 1, 0, false},
        {1, numberMax + 1, 1, 0, false},
        {1, 1, 1, INT_MAX, true},
    };
    for (const Case& c : cases) {
        s.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteRecord("Manager", ManagerRecord(70, c.bumper, c.number, c.speed, 0, 0, c.level, 0));
        const std::string what = std::to_string(c.bumper) + " " + std::to_string(c.number) + " " + std::to_string(c.level);
        LogCapture log;
        StartAndPlay(tuning);
        Manager& m = *s->manager;
        EXPECT_EQ(m.bumperCountLevel(), c.kept || c.bumper == 1 ? c.bumper : 1) << what;
        EXPECT_EQ(m.ballNumberLevel(), c.kept || c.number == 1 ? c.number : 1) << what;
        EXPECT_EQ(log.Count(LogLevel::Warning, "\"Manager\""), c.kept ? 0 : 1) << what;
        EXPECT_GE(m.levelNumber(), 1) << what;
        if (c.level == INT_MAX) {
            EXPECT_EQ(m.levelNumber(), INT_MAX) << what;
        }
        if (c.kept && c.bumper > 1) {
            EXPECT_EQ(s->bumperPrice->GetText(), "Max") << what;
            EXPECT_EQ(s->speedPrice->GetText(), "Max") << what;
            m.AddMoney(1);
            EXPECT_EQ(FileText("Manager"), ManagerRecord(71, c.bumper, c.number, c.speed, 0, 0, c.level, 1)) << what;
        }
    }
}

// Money and the earned total are 64-bit: they pass 2^31 exactly, stop at the amount's limit
// instead of wrapping, and a record holding such values is read back as written.
TEST_F(ManagerTest, MoneyPassesThe32BitLimitAndStopsAtTheAmountsLimit) {
    StartAndPlay(Tuning({{"_goalMoney", {kMaxAmount}}}));
    Manager& m = *s->manager;
    m.AddMoney(INT_MAX);
    m.AddMoney(INT_MAX);
    EXPECT_EQ(m.currentMoney(), 2LL * INT_MAX);
    EXPECT_EQ(s->moneyText->Text(), "4.3B");
    EXPECT_EQ(FileText("Manager"), ManagerRecord(2LL * INT_MAX, 1, 1, 1, 0, 0, 0, 2LL * INT_MAX));
    Start(Tuning({{"_goalMoney", {kMaxAmount}}}));
    EXPECT_EQ(s->manager->currentMoney(), 2LL * INT_MAX);
    EXPECT_EQ(s->manager->totalMoneyCount(), 2LL * INT_MAX);
    Run(kSlideIn);

    Manager& again = *s->manager;
    again.AddMoney(kMaxAmount - 10 - 2LL * INT_MAX);
    EXPECT_EQ(again.state(), State::Game);
    again.AddMoney(kMaxAmount);
    EXPECT_EQ(again.currentMoney(), kMaxAmount);
    EXPECT_EQ(again.totalMoneyCount(), kMaxAmount);
    EXPECT_EQ(again.state(), State::GameOver);
    EXPECT_EQ(FileText("Manager"), ManagerRecord(kMaxAmount, 1, 1, 1, 0, 0, 0, kMaxAmount));
}

// A ball of a completed level that lands after the level's progress was reset (while the
// level slides out) still pays the money held, but counts toward no later goal: the next
// level starts from nothing earned and does not complete at its first refresh.
TEST_F(ManagerTest, LateBallsOfACompletedLevelCreditNothingTowardTheNext) {
    StartAndPlay(Tuning({{"_goalMoney", {100, 1000}}}));
    Manager& m = *s->manager;
    m.AddMoney(100);
    ASSERT_EQ(m.state(), State::GameOver);
    m.AddMoney(40);  // during the routine: the completed level's earned total, as before
    EXPECT_EQ(m.totalMoneyCount(), 140);
    Run(kCompletion - 0.1f);
    Run(0.15f);
    ASSERT_EQ(m.levelIndex(), 0) << "still sliding out";
    ASSERT_EQ(m.totalMoneyCount(), 0) << "reset";
    m.AddMoney(5000);
    EXPECT_EQ(m.currentMoney(), 5140);
    EXPECT_EQ(m.totalMoneyCount(), 0);
    Run(0.25f);
    ASSERT_EQ(m.levelIndex(), 1);
    Run(kSlideIn);
    ASSERT_EQ(m.state(), State::Game);
    m.UpdateUi();
    EXPECT_EQ(m.state(), State::Game) << "the late ball did not complete level 2";
    EXPECT_EQ(s->goalText->GetText(), "0 / 1K");
    m.AddMoney(7);
    EXPECT_EQ(m.totalMoneyCount(), 7) << "balls of the new level count again";
}

// Past the last level file the tables cycle and the level number goes on counting; each completed
// cycle multiplies the goal, the price ratio and with it prices and numbers by cycleGrowth.
TEST_F(ManagerTest, EachCompletedCycleGrowsGoalsAndPricesByTheCycleGrowth) {
    StartAndPlay(Tuning({{"_goalMoney", {100, 1000}}, {"_priceRatio", {1, 2}}, {"cycleGrowth", 10}}));
    Manager& m = *s->manager;
    struct Step {
        int number, index;
        const char* goal;
        Amount ballNumber;
    };
    const Step steps[] = {{1, 0, "0 / 100", 1}, {2, 1, "0 / 1K", 2}, {3, 0, "0 / 1K", 10}, {4, 1, "0 / 10K", 20},
                          {5, 0, "0 / 10K", 100}};
    for (const Step& step : steps) {
        EXPECT_EQ(m.levelNumber(), step.number);
        EXPECT_EQ(m.levelIndex(), step.index) << step.number;
        EXPECT_EQ(s->goalText->GetText(), step.goal) << step.number;
        EXPECT_EQ(m.ballNumber(), step.ballNumber) << step.number;
        m.AddMoney(m.playerData()->LevelGoalMoney(m.levelIndex()));
        ASSERT_EQ(m.state(), State::GameOver) << step.number;
        Run(kCompletion + 0.25f + 0.15f);
        Run(kSlideIn);
    }
    // A restart carries on in the same cycle.
    m.UpdateUi();
    Start(Tuning({{"_goalMoney", {100, 1000}}, {"_priceRatio", {1, 2}}, {"cycleGrowth", 10}}));
    EXPECT_EQ(s->manager->levelNumber(), 6);
    EXPECT_EQ(s->goalText->GetText(), "0 / 100K");
}

TEST_F(ManagerTest, IncompleteOrDamagedRecordsFallBackSensibly) {
    // The numbers are the values expected after loading. A null warning means that the case does
    // not check for one, not that the log must be empty.
    struct Case {
        const char* what;
        std::string record;
        int money, bumper, number, speed, boxes, level;
        const char* warning;
    };
    const Case cases[] = {
        {"counters missing", "{\"CurrentMoney\":70,\"ShotSpeedLevel\":3,\"LevelIndex\":1}", 70, 1, 1, 3, 0, 1,
         "\"BumperCountLevel\""},
        {"counter mistyped", "{\"CurrentMoney\":70,\"BumperCountLevel\":\"2\",\"BallNumberLevel\":2,"
                             "\"ShotSpeedLevel\":1,\"UnlockBumperBoxCount\":1,\"UnlockShooterCount\":0}",
         70, 1, 2, 1, 1, 0, "\"BumperCountLevel\""},
        {"money missing", "{\"BumperCountLevel\":2,\"BallNumberLevel\":1,\"ShotSpeedLevel\":1,"
                          "\"UnlockBumperBoxCount\":0,\"UnlockShooterCount\":0}",
         25, 2, 1, 1, 0, 0, nullptr},
        {"negative level index", ManagerRecord(70, 1, 1, 1, 0, 0, -3, 0), 70, 1, 1, 1, 0, 0, "\"LevelIndex\""},
        // Keys with a quiet fallback when missing still warn when mistyped.
        {"money as a real number", "{\"CurrentMoney\":12345.0,\"BumperCountLevel\":1,\"BallNumberLevel\":1,"
                                   "\"ShotSpeedLevel\":1,\"UnlockBumperBoxCount\":0,\"UnlockShooterCount\":0}",
         25, 1, 1, 1, 0, 0, "\"Manager\" key \"CurrentMoney\" holds 12345.0"},
        {"level index as text", "{\"CurrentMoney\":70,\"BumperCountLevel\":1,\"BallNumberLevel\":1,"
                                "\"ShotSpeedLevel\":1,\"UnlockBumperBoxCount\":0,\"UnlockShooterCount\":0,"
                                "\"LevelIndex\":\"2\",\"TotalMoney\":0}",
         70, 1, 1, 1, 0, 0, "\"Manager\" key \"LevelIndex\" holds \"2\""},
        {"not JSON", "{\"CurrentMoney\":7", 25, 1, 1, 1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The previous session is destroyed before its folder is wiped, so no live session is left
        // working on files that disappear. The record must then be written before Start, which
        // reads it.
        s.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteRecord("Manager", c.record);
        LogCapture log;
        // 25 differs from the money in the records, so a fallback to initMoney can be told from a
        // value that was read.
        Start(Tuning({{"initMoney", 25}}));
        Manager& m = *s->manager;
        EXPECT_EQ(m.currentMoney(), c.money) << c.what;
        EXPECT_EQ(m.bumperCountLevel(), c.bumper) << c.what;
        EXPECT_EQ(m.ballNumberLevel(), c.number) << c.what;
        EXPECT_EQ(m.speedLevel(), c.speed) << c.what;
        EXPECT_EQ(m.unlockBumperBoxCount(), c.boxes) << c.what;
        EXPECT_EQ(m.levelIndex(), c.level) << c.what;
        if (c.warning) {
            EXPECT_TRUE(log.Has(LogLevel::Warning, c.warning)) << c.what;
        }
    }
    // The damaged record was set aside, not overwritten.
    EXPECT_TRUE(fs::exists(dir / "Manager.json.damaged"));
}

// Values beyond a key's sane range are refused with a warning naming the record and the key,
// never wrapped: the key's fallback or starting value is used and every other key stands.
TEST_F(ManagerTest, RecordValuesOutsideTheirRangeAreRefused) {
    // Every key of the record with what the manager holds for it.
    const std::pair<const char*, Amount (*)(const Manager&)> keys[] = {
        {"CurrentMoney", [](const Manager& m) { return m.currentMoney(); }},
        {"TotalMoney", [](const Manager& m) { return m.totalMoneyCount(); }},
        {"BumperCountLevel", [](const Manager& m) { return Amount{m.bumperCountLevel()}; }},
        {"BallNumberLevel", [](const Manager& m) { return Amount{m.ballNumberLevel()}; }},
        {"ShotSpeedLevel", [](const Manager& m) { return Amount{m.speedLevel()}; }},
        {"UnlockBumperBoxCount", [](const Manager& m) { return Amount{m.unlockBumperBoxCount()}; }},
        {"UnlockShooterCount", [](const Manager& m) { return Amount{m.unlockShooterCount()}; }},
        {"LevelIndex", [](const Manager& m) { return Amount{m.levelIndex()}; }},
    };
    const Amount kept[] = {70, 10, 2, 2, 2, 1, 1, 1};
    struct Case {
        const char* key;
        const char* value;
        Amount expected;
    };
    const Case cases[] = {
        // Money and the earned total are 64-bit: only past 2^63 - 1 or below 0 is refused.
        {"CurrentMoney", "9223372036854775808", 25},
        {"CurrentMoney", "-5", 25},
        {"TotalMoney", "18446744073709551615", 0},
        {"TotalMoney", "-1", 0},
        {"BumperCountLevel", "0", 1},
        // With a quadratic term of a million, level 100 000 000 prices past the amount's limit.
        {"BumperCountLevel", "100000000", 1},
        {"BallNumberLevel", "4294967297", 1},
        {"BallNumberLevel", "100000000", 1},
        {"ShotSpeedLevel", "12", 1},
        // The level has one nail and one shooter.
        {"UnlockBumperBoxCount", "2", 0},
        {"UnlockShooterCount", "-2147483649", 0},
        {"LevelIndex", "2147483648", 0},
    };
    for (const Case& c : cases) {
        s.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        auto record = ordered_json::parse(ManagerRecord(70, 2, 2, 2, 1, 1, 1, 10));
        record[c.key] = ordered_json::parse(c.value);
        WriteRecord("Manager", record.dump());
        LogCapture log;
        StartAndPlay(Tuning({{"initMoney", 25}, {"_addBumperPriceA", 1e6}, {"_ballNumberPriceA", 1e6}}));
        Manager& m = *s->manager;
        const std::string what = std::string(c.key) + " " + c.value;
        for (size_t i = 0; i < std::size(keys); ++i) {
            const Amount held = keys[i].second(m);
            if (std::string_view(keys[i].first) == c.key) EXPECT_EQ(held, c.expected) << what;
            else EXPECT_EQ(held, kept[i]) << what << ", field " << keys[i].first;
        }
        EXPECT_TRUE(log.Has(LogLevel::Warning, std::string("\"Manager\" key \"") + c.key + "\"")) << what;
        EXPECT_EQ(log.Count(LogLevel::Warning, "\"Manager\""), 1) << what;
        // An earned total refused as out of range does not complete the level at once.
        EXPECT_EQ(m.state(), State::Game) << what;
    }
}

TEST_F(ManagerTest, WithoutATuningRecordNothingStartsAndNothingIsWritten) {
    // The session is put together by hand because the manager has to name a tuning record that
    // does not exist.
    s = std::make_unique<Session>();
    s->runtime = std::make_unique<Runtime>();
    s->runtime->SetSaveStore(std::make_unique<SaveStore>(dir));
    SceneObject& obj = s->runtime->MainScene().CreateObject("Manager");
    // The object stays inactive while the behaviour is added and its field set, so the manager
    // first runs at SetActive(true) below, with the wrong name already in place. The log capture
    // is created before that moment to catch the error.
    obj.SetActive(false);
    auto& m = obj.AddBehaviour<Manager>();
    ASSERT_TRUE(testsupport::FieldSetter().String("_playerData", "NoSuchTuning").Apply(m).empty());
    LogCapture log;
    obj.SetActive(true);
    Run(1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "NoSuchTuning"));
    EXPECT_FALSE(m.Enabled());
    EXPECT_EQ(m.state(), State::PreGame);
    // Calls on the disabled manager must still return normally without any tuning, and must leave
    // the save folder empty.
    m.AddMoney(10);
    m.AddBumper();
    EXPECT_TRUE(RecordNames().empty());
}

}  // namespace
