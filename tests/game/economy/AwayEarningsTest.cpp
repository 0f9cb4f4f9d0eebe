#include <chrono>

#include "game/economy/AwayEarnings.h"
#include "game/economy/ManagerScene.h"
#include "support/FieldSetter.h"
#include "game/save/SaveNames.h"
#include "support/FieldSetter.h"

using namespace economytest;

namespace {

std::int64_t WallClockNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

TEST(AwayEarningsPayment, PaysTheRecentRateForTheAbsenceUpToTheCap) {
    constexpr std::int64_t kHour = 3600;
    struct Case {
        double rate, ratio, cap;
        std::int64_t away;
        Amount paid;
    };
    const Case cases[] = {
        {10, 1, 7200, 30, 0},                // under a minute: a restart, not an absence
        {10, 1, 7200, 60, 0},
        {10, 1, 7200, 61, 610},
        {10, 1, 7200, kHour, 36000},
        {10, 1, 7200, 3 * kHour, 72000},     // two hours at most
        {2.5, 0.5, 7200, kHour, 4500},
        {10, 0, 7200, kHour, 0},             // turned off by either field
        {10, 1, 0, kHour, 0},
        {10, 1, 7200, -kHour, 0},            // the clock went back
        {10, 1, 7200, 400 * 24 * kHour, 0},  // the clock jumped
        {0, 1, 7200, kHour, 0},
        {1e9, 1, 7200, kHour, 3600000000000LL},  // past 32 bits
        {1e300, 1, 7200, kHour, kMaxAmount},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AwayEarnings::Payment(c.rate, c.ratio, c.cap, c.away), c.paid)
            << c.rate << " " << c.ratio << " " << c.cap << " " << c.away;
}

class AwayEarningsTest : public ManagerScene {
protected:
    AwayEarnings* away = nullptr;
    SceneObject* panel = nullptr;
    Text* amount = nullptr;

    // The clocks the game reads, which only the test moves, so that an absence is exactly the
    // seconds the test says however slowly it runs: the wall clock stands at the time the test
    // began (Now()) plus clockOffset, and the time the game has run is runSeconds.
    const std::int64_t startedAt = WallClockNow();
    std::int64_t clockOffset = 0;
    double runSeconds = 0;
    std::int64_t Now() const { return startedAt; }
    double NowSeconds() const { return static_cast<double>(startedAt); }

    void StartWithAway(const ordered_json& tuning = Tuning()) {
        Start(tuning);
        SceneObject& o = s->runtime->MainScene().CreateObject("Away");
        o.SetActive(false);
        panel = &s->runtime->MainScene().CreateObject("Panel", &o);
        amount = &s->runtime->MainScene().CreateObject("Amount", panel).AddBehaviour<Text>();
        away = &o.AddBehaviour<AwayEarnings>();
        away->SetWallClock([this] { return startedAt + clockOffset; });
        away->SetRunClock([this] { return runSeconds; });
        EXPECT_TRUE(testsupport::FieldSetter()
                        .Ref("_manager", s->manager)
                        .Ref("_panel", panel)
                        .Ref("_amountText", amount)
                        .Apply(*away)
                        .empty());
        o.SetActive(true);
        Run(kSlideIn);
    }
    void WriteEarnings(double rate, std::int64_t savedAt) {
        WriteRecord("Earnings", "{\"Rate\":" + std::to_string(rate) + ",\"SavedAt\":" + std::to_string(savedAt) + "}");
    }
};

// The rate is the player's own: money that balls bring to the goal, per second of play; it is
// kept with the wall-clock time in "Earnings", and "Manager" stays as it was.
TEST_F(AwayEarningsTest, MeasuresTheIncomeOfPlayAndKeepsItBesideTheManagerRecord) {
    StartWithAway();
    for (int second = 0; second < 40; ++second) {
        s->manager->AddMoney(60);
        Run(1.0f);
    }
    EXPECT_NEAR(away->incomePerSecond(), 60, 2);
    auto text = FileText("Earnings");
    ASSERT_TRUE(text);
    auto record = ordered_json::parse(*text);
    EXPECT_NEAR(record["Rate"].get<double>(), 60, 2);
    EXPECT_NEAR(static_cast<double>(record["SavedAt"].get<std::int64_t>()), NowSeconds(), 10);
    EXPECT_EQ(ordered_json::parse(*FileText("Manager")).size(), 8u);
    EXPECT_EQ(away->offered(), 0);
}

// After three hours away at 25 a second, the panel offers two hours' worth; collecting adds it
// to the money held (not to the level's earned total) and the record starts again from now.
TEST_F(AwayEarningsTest, AnAbsenceIsOfferedOnceAndCollectedIntoTheMoney) {
    WriteRecord("Manager", ManagerRecord(100, 1, 1, 1, 0, 0, 0, 40));
    WriteEarnings(25, Now() - 3 * 3600);
    StartWithAway(Tuning({{"_goalMoney", {1000, 1000}}}));
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(away->offered(), 180000);
    EXPECT_EQ(amount->GetText(), "+$180K");
    // Not collected yet: the record keeps the absence offered, so a restart would offer it again,
    // and the time of play, which is never paid.
    Run(AwayEarnings::kSaveEverySeconds + 1);
    EXPECT_NEAR(ordered_json::parse(*FileText("Earnings"))["SavedAt"].get<double>(), NowSeconds(), 10);
    EXPECT_NEAR(ordered_json::parse(*FileText("Earnings"))["AwaySeconds"].get<double>(), 3 * 3600.0, 10);

    away->Collect();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(s->manager->currentMoney(), 180100);
    EXPECT_EQ(s->manager->totalMoneyCount(), 40);
    EXPECT_EQ(s->manager->state(), State::Game);
    EXPECT_EQ(s->moneyText->Text(), "180.1K");
    EXPECT_NEAR(ordered_json::parse(*FileText("Earnings"))["SavedAt"].get<double>(), NowSeconds(), 10);
    EXPECT_EQ(FileText("Manager"), ManagerRecord(180100, 1, 1, 1, 0, 0, 0, 40));

    // Restarted at once: no absence, nothing offered.
    s.reset();
    StartWithAway();
    EXPECT_EQ(away->offered(), 0);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(AwayEarningsTest, NothingIsOfferedForAChangedClockADamagedRecordOrWhenTurnedOff) {
    struct Case {
        const char* what;
        std::string record;
        ordered_json tuning;
        const char* warning;
    };
    const std::string hourAgo = std::to_string(Now() - 3600);
    const Case cases[] = {
        {"clock went back", "{\"Rate\":25.0,\"SavedAt\":" + std::to_string(Now() + 3600) + "}", Tuning(), "the clock"},
        {"clock jumped", "{\"Rate\":25.0,\"SavedAt\":1000}", Tuning(), "the clock"},
        {"negative rate", "{\"Rate\":-25.0,\"SavedAt\":" + hourAgo + "}", Tuning(), "\"Earnings\" key \"Rate\""},
        {"time as text", "{\"Rate\":25.0,\"SavedAt\":\"yesterday\"}", Tuning(), "\"Earnings\" key \"SavedAt\""},
        {"ratio 0", "{\"Rate\":25.0,\"SavedAt\":" + hourAgo + "}", Tuning({{"awayEarningsRatio", 0}}), nullptr},
        {"cap 0", "{\"Rate\":25.0,\"SavedAt\":" + hourAgo + "}", Tuning({{"awayEarningsCapSeconds", 0}}), nullptr},
    };
    for (const Case& c : cases) {
        s.reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteRecord("Manager", ManagerRecord(100, 1, 1, 1, 0, 0, 0, 0));
        WriteRecord("Earnings", c.record);
        LogCapture log;
        StartWithAway(c.tuning);
        EXPECT_EQ(away->offered(), 0) << c.what;
        EXPECT_FALSE(panel->ActiveSelf()) << c.what;
        EXPECT_EQ(s->manager->currentMoney(), 100) << c.what;
        if (c.warning) {
            EXPECT_TRUE(log.Has(LogLevel::Warning, c.warning)) << c.what;
        }
    }
}

// Only real absence is paid: not the time played while the panel stayed open, not a clock that
// was set back for a run and then put right, not a rate past what the level can earn, and not
// the income of a progress whose "Manager" record was damaged.
TEST_F(AwayEarningsTest, OnlyRealAbsenceIsPaid) {
    const ordered_json tuning = Tuning({{"_goalMoney", {3000, 3000}}});  // at most 100 a second
    auto restart = [&] {
        s.reset();
        StartWithAway(tuning);
    };
    WriteRecord("Manager", ManagerRecord(100, 1, 1, 1, 0, 0, 0, 0));

    // Ten minutes away at 25 a second; the panel stays open through half an hour of play, then the
    // game is closed and started again at once: the same ten minutes are offered, nothing more.
    WriteEarnings(25, Now() - 600);
    restart();
    EXPECT_EQ(away->offered(), 15000);
    clockOffset = 1800;
    Run(AwayEarnings::kSaveEverySeconds + 1);
    restart();
    EXPECT_EQ(away->offered(), 15000);
    away->Collect();
    EXPECT_EQ(s->manager->currentMoney(), 15100);
    Run(AwayEarnings::kSaveEverySeconds + 1);

    // The clock is set back two hours for a short run, then put right: neither start pays. While
    // the clock is behind, the record's time goes on from where it was by the time the game ran.
    const std::int64_t right = clockOffset;
    ASSERT_EQ(ordered_json::parse(*FileText("Earnings"))["SavedAt"].get<std::int64_t>(), Now() + right);
    clockOffset = right - 7200;
    LogCapture log;
    restart();
    EXPECT_EQ(away->offered(), 0);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "the clock was changed"));
    runSeconds += AwayEarnings::kSaveEverySeconds + 1;
    Run(AwayEarnings::kSaveEverySeconds + 1);
    EXPECT_EQ(ordered_json::parse(*FileText("Earnings"))["SavedAt"].get<std::int64_t>(),
              Now() + right + static_cast<std::int64_t>(AwayEarnings::kSaveEverySeconds + 1));
    clockOffset = right + 30;
    restart();
    EXPECT_EQ(away->offered(), 0);
    EXPECT_EQ(s->manager->currentMoney(), 15100);

    // A rate past what the level can earn pays as much as the level can, and says so.
    WriteEarnings(1e30, Now() + clockOffset - 600);
    restart();
    EXPECT_EQ(away->offered(), 60000);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "\"Earnings\" key \"Rate\""));

    // A damaged "Manager" starts a fresh game: its income is set aside with it, not paid.
    s.reset();
    WriteRecord("Manager", "garbage");
    WriteEarnings(5000000, Now() + clockOffset - 600);
    restart();
    EXPECT_EQ(away->offered(), 0);
    EXPECT_EQ(s->manager->currentMoney(), 0);
    FileText("Earnings");  // the writer moves the file aside in its own time
    EXPECT_TRUE(fs::exists(dir / "Earnings.json.damaged"));
}

// A pause of play is an absence too (a tab hidden, a window minimised, the host pausing as it
// does): the first frame back offers what that absence earned on the same rules, and only once,
// however the game goes on or restarts after.
TEST_F(AwayEarningsTest, APauseOfMoreThanAMinuteIsOfferedOnceWhenPlayComesBack) {
    WriteRecord("Manager", ManagerRecord(100, 1, 1, 1, 0, 0, 0, 0));
    WriteEarnings(20, Now());
    StartWithAway(Tuning({{"_goalMoney", {3000, 3000}}}));
    ASSERT_EQ(away->offered(), 0);
    auto pause = [&](std::int64_t seconds) {
        s->runtime->Inputs().SetFocused(false);
        s->runtime->Frame(0);
        clockOffset += seconds;
        s->runtime->Inputs().SetFocused(true);
        Run(kFrame);
    };
    pause(45);
    EXPECT_EQ(away->offered(), 0) << "under a minute is a glance away, not an absence";
    pause(75);
    EXPECT_EQ(away->offered(), 20 * 75);
    EXPECT_TRUE(panel->ActiveSelf());
    // Still open, the game is closed and started again at once: the same absence, not twice.
    Run(AwayEarnings::kSaveEverySeconds + 1);
    s.reset();
    StartWithAway(Tuning({{"_goalMoney", {3000, 3000}}}));
    EXPECT_EQ(away->offered(), 20 * 75);
    away->Collect();
    EXPECT_EQ(s->manager->currentMoney(), 100 + 20 * 75);
    Run(kFrame);
    EXPECT_EQ(away->offered(), 0);
    Run(AwayEarnings::kSaveEverySeconds + 1);
    s.reset();
    StartWithAway(Tuning({{"_goalMoney", {3000, 3000}}}));
    EXPECT_EQ(away->offered(), 0) << "collected once, counted once";
}

}  // namespace
