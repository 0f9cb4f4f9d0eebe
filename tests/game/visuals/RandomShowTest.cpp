/*
 * Checks how many objects a random selection shows and how shown and hidden phases alternate over
 * time. Make builds a host with child items, sets the fields while the host is inactive and then
 * activates it. Some tests call ShowRandomSelection directly and count its picks, while the phase
 * test drives frames and watches one item. Seeding the generator first keeps the random draws
 * repeatable.
 */
#include <gtest/gtest.h>

#include "game/visuals/RandomShow.h"
#include "platform/core/JsonFieldReader.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "support/FieldSetter.h"

using namespace platform;

namespace {

// The using-declaration makes ShowRandomSelection public here, so tests can call it without
// waiting for a phase.
struct OpenRandomShow : RandomShow {
    using RandomShow::ShowRandomSelection;
};

class RandomShowTest : public ::testing::Test {
protected:
    Runtime runtime;
    std::vector<SceneObject*> items;

    // Appends to items without clearing it, so a test that calls this twice must clear the list
    // first. The optional callback can set more fields before they are applied.
    OpenRandomShow& Make(int count, std::function<void(testsupport::FieldSetter&)> more = nullptr) {
        SceneObject& host = runtime.MainScene().CreateObject("Decorations");
        host.SetActive(false);
        std::vector<Tracked*> list;
        for (int i = 0; i < count; ++i) {
            items.push_back(&runtime.MainScene().CreateObject("Item" + std::to_string(i), &host));
            list.push_back(items.back());
        }
        auto& show = host.AddBehaviour<OpenRandomShow>();
        testsupport::FieldSetter set;
        set.RefList("_showlist", list);
        if (more) more(set);
        EXPECT_TRUE(set.Apply(show).empty());
        host.SetActive(true);
        return show;
    }
    int Shown() const {
        int n = 0;
        for (auto* o : items) n += o->ActiveSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(RandomShowTest, PickCountsFollowTheTwoAndThreeProbabilities) {
    struct Case {
        int three, two, picks;
    };
    // The three-pick test passing adds a pick on its own; the two-pick test adds another.
    const Case cases[] = {{0, 0, 1}, {100, 0, 2}, {0, 100, 2}, {100, 100, 3}};
    Random::Seed(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.three << " " << c.two);
        items.clear();
        auto& show = Make(4, [&](testsupport::FieldSetter& s) {
            s.Int("_showThreeProbility", c.three).Int("_showTwoProbility", c.two);
        });
        for (int i = 0; i < 50; ++i) {
            auto picks = show.ShowRandomSelection();
            ASSERT_EQ(static_cast<int>(picks.size()), c.picks);
            // Picks are indexes into _showlist, which Make fills in the same order as items.
            for (int p : picks) EXPECT_TRUE(items[static_cast<size_t>(p)]->ActiveSelf());
            EXPECT_LE(Shown(), c.picks);  // the same object may be picked twice
            EXPECT_GE(Shown(), 1);
        }
    }
}

TEST_F(RandomShowTest, DefaultsGiveOneTwoAndThreePicksAtEightyFifteenAndFivePercent) {
    Random::Seed(11);
    auto& show = Make(3);
    int count[4] = {};
    const int n = 20000;
    for (int i = 0; i < n; ++i) ++count[show.ShowRandomSelection().size()];
    // With 20000 draws the standard deviation of each share is below 0.003, so these tolerances
    // leave more than six of them.
    EXPECT_NEAR(count[1] / double(n), 0.80, 0.02);
    EXPECT_NEAR(count[2] / double(n), 0.15, 0.02);
    EXPECT_NEAR(count[3] / double(n), 0.05, 0.01);
}

// Phases of 1 s shown and 2 s hidden (the first hidden phase is half the minimum, 1 s), with
// 0.3 s frames: each phase's overshoot is taken from the next, so the first shown phase ends
// after 0.9 s (frame 7), not after 1.2 s (frame 8).
TEST_F(RandomShowTest, PhasesAlternateAndCarryTheOvershoot) {
    auto& show = Make(1);
    // Equal minimum and maximum take the chance out of the phase lengths. The fields are read
    // before the first frame, so the first phase already uses them.
    nlohmann::ordered_json data = {{"_changeInterval", {1, 1}}, {"_waitInterval", {2, 2}}};
    JsonFieldReader reader(data, "test");
    show.Fields(reader);
    ASSERT_TRUE(reader.Finish()) << reader.Error();

    std::vector<int> shownAt, hiddenAt;
    // The item is still active here, which is why hiding it on frame 1 counts as a change.
    bool was = items[0]->ActiveSelf();
    for (int frame = 1; frame <= 17; ++frame) {
        runtime.Frame(0.3f);
        bool now = items[0]->ActiveSelf();
        if (now && !was) shownAt.push_back(frame);
        if (!now && was) hiddenAt.push_back(frame);
        was = now;
    }
    // Phases end at 1, 2, 4 and 5 s. The first frames at or past those times are 4, 7, 14 and 17,
    // at 1.2, 2.1, 4.2 and 5.1 s.
    EXPECT_EQ(shownAt, (std::vector<int>{4, 14}));
    EXPECT_EQ(hiddenAt, (std::vector<int>{1, 7, 17}));  // frame 1: hidden on the first frame
}

TEST_F(RandomShowTest, EmptyListShowsNothingAndKeepsRunning) {
    auto& show = Make(0);
    EXPECT_TRUE(show.ShowRandomSelection().empty());
    // Long enough to pass through many phases with nothing to pick from.
    runtime.RunSeconds(100, 0.5f);
}

}  // namespace
