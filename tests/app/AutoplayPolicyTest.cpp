#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/AutoplayPolicy.h"
#include "app/AutoplayView.h"
#include "app/ValuePolicy.h"

namespace {

using Kind = app::AutoplayView::Kind;

// A level a few minutes in: $400 held, $8 a second coming in, two shots a second at ball
// number 2. The nail at 2.0 sees most balls; the one at 4.0 is higher but beside the aim.
// The next shooter ($1000) is within two and a half minutes of income.
app::AutoplayView MidLevel() {
    app::AutoplayView v;
    v.money = 400;
    v.income = 8;
    v.shotsPerSecond = 2;
    v.ballNumber = 2;
    v.ballNumberStep = 1;
    v.newBumperNumber = 2;
    v.speedFactor = 0.88f;
    v.unlockedShooters = 1;
    v.spots = {
        {4.0f, true, 0, 0.1},   // free, high, few balls
        {2.0f, true, 0, 1.2},   // free, most balls
        {2.0f, true, 2, 1.0},   // bumper 2
        {0.5f, false, 0, 0.8},  // locked
    };
    v.offers = {
        {Kind::Bumper, 120, true, nullptr},
        {Kind::BallNumber, 150, true, nullptr},
        {Kind::Speed, 250, true, nullptr},
        {Kind::Nail, 300, true, nullptr, 3},
        {Kind::Shooter, 1000, false, nullptr},
    };
    return v;
}

std::optional<Kind> Bought(const std::string& policy, const app::AutoplayView& v) {
    auto p = app::AutoplayPolicy::Make(policy);
    EXPECT_TRUE(p) << policy;
    const std::optional<size_t> i = p ? p->ChoosePurchase(v) : std::nullopt;
    if (!i) return std::nullopt;
    EXPECT_LT(*i, v.offers.size()) << policy;
    EXPECT_TRUE(v.offers[*i].clickable) << policy;
    return v.offers[*i].kind;
}

}  // namespace

// The saver keeps its money for the shooter; the value player sees that a bumper on the busy
// free nail, or with no nail free a nail unlock for the bumper waiting in the tray, pays back
// long before the shooter, and buys it.
TEST(AutoplayPolicy, ValuePlayerBuysABumperOrANailWhereTheSaverHoldsTheMoney) {
    app::AutoplayView freeNail = MidLevel();

    app::AutoplayView noFreeNail = MidLevel();
    noFreeNail.spots[0].bumper = 2;
    noFreeNail.spots[1].bumper = 4;
    noFreeNail.tray = {8};
    noFreeNail.offers[0].clickable = false;  // nowhere to drop another bumper is no reason to buy it

    struct Case {
        const char* what;
        app::AutoplayView view;
        Kind value;
    } cases[] = {{"a free nail that the balls pass", freeNail, Kind::Bumper},
                 {"a tray bumper with no free nail", noFreeNail, Kind::Nail}};
    for (const Case& c : cases) {
        EXPECT_EQ(Bought("saver", c.view), std::nullopt) << c.what;
        EXPECT_EQ(Bought("value", c.view), c.value) << c.what;
    }
}

TEST(AutoplayPolicy, WhatEachPolicyBuysAndWhereItPutsABumper) {
    app::AutoplayView v = MidLevel();
    v.offers[4].price = 5000;  // the shooter is far off: the saver buys too
    EXPECT_EQ(Bought("saver", v), Kind::Bumper);
    EXPECT_EQ(Bought("greedy", v), Kind::Bumper);

    // Without the bumper on offer, greedy takes the next cheapest, whatever it is.
    v.offers[0].clickable = false;
    v.offers[1].price = 280;
    EXPECT_EQ(Bought("greedy", v), Kind::Speed);

    // The saver puts a bumper where the nail is highest, the value player where the balls pass.
    const app::AutoplayView nails = MidLevel();
    EXPECT_EQ(app::AutoplayPolicy::Make("saver")->ChooseNail(nails, 2), 0u);
    EXPECT_EQ(app::AutoplayPolicy::Make("greedy")->ChooseNail(nails, 2), 0u);
    EXPECT_EQ(app::AutoplayPolicy::Make("value")->ChooseNail(nails, 2), 1u);

    app::AutoplayView full = MidLevel();
    for (auto& s : full.spots) s.bumper = 2;
    for (const auto& name : app::AutoplayPolicy::Names())
        EXPECT_EQ(app::AutoplayPolicy::Make(name)->ChooseNail(full, 2), std::nullopt) << name;
    EXPECT_EQ(app::AutoplayPolicy::Make("nobody"), nullptr);
}

// The value player waits for a better buy only while it is near: with the shooter a few
// seconds of income away and worth far more than anything else it saves; near the goal it keeps
// its money; nothing it cannot pay for anyway is clicked.
TEST(AutoplayPolicy, ValuePlayerSavesOnlyForANearBetterBuy) {
    app::AutoplayView v = MidLevel();
    v.income = 400;  // a shooter doubles this
    v.ballNumber = 100;
    v.money = 900;
    v.spots[1].passesPerSecond = 0;  // nothing much to gain from bumpers
    EXPECT_EQ(Bought("value", v), std::nullopt);
    v.money = 2000;
    v.offers[4].clickable = true;
    EXPECT_EQ(Bought("value", v), Kind::Shooter);

    // Upgrades start over at the next level while money carries into it: ten seconds before the
    // goal, a bumper that takes forty seconds to earn its price back is not bought.
    app::AutoplayView nearGoal = MidLevel();
    nearGoal.offers[4].price = 5000;
    EXPECT_EQ(Bought("value", nearGoal), Kind::Bumper);
    nearGoal.goalLeft = 10 * nearGoal.income;
    EXPECT_EQ(Bought("value", nearGoal), std::nullopt);

    app::AutoplayView broke = MidLevel();
    broke.money = 10;
    for (auto& o : broke.offers) o.clickable = false;
    EXPECT_EQ(Bought("value", broke), std::nullopt);
    EXPECT_GT(app::ValuePolicy::PaybackSeconds(broke, 0), 0);
}
