#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Orvane/ads/HiddenCommand.h"
#include "platform/core/Runtime.h"
#include "platform/ui/EventSystem.h"
#include "support/FieldSetter.h"

using Orvane::HiddenCommand;
using namespace platform;

namespace {

constexpr float kW = 540, kH = 960;

// Centre of keypad cell 1..9 (1 bottom-left, 9 top-right).
Vec2 Cell(int digit) {
    // For digit 7 the column is 0 and the row 2, which gives the point (90, 800).
    int column = (digit - 1) % 3, row = (digit - 1) / 3;
    return {(static_cast<float>(column) + 0.5f) * kW / 3, (static_cast<float>(row) + 0.5f) * kH / 3};
}

class HiddenCommandTest : public ::testing::Test {
protected:
    Runtime runtime;
    int matches = 0;

    HiddenCommand& Make(const std::string& password) {
        runtime.Inputs().SetScreenSize(static_cast<int>(kW), static_cast<int>(kH));
        SceneObject& o = runtime.MainScene().CreateObject("HiddenCommand");
        // The password goes in while the object is inactive, so it is in place before activation.
        o.SetActive(false);
        auto& g = o.AddBehaviour<HiddenCommand>();
        EXPECT_TRUE(testsupport::FieldSetter().String("password", password).Apply(g).empty());
        o.SetActive(true);
        g.onMatch([this] { ++matches; });
        return g;
    }
    // One press: a query with the press flag up, then one with it down.
    static void Tap(HiddenCommand& g, Vec2 at) {
        std::vector<RaycastResult> results;
        PointerEventData e;
        e.position = at;
        e.eligibleForClick = true;
        g.Raycast(e, results);
        // Ends the press. Without this query the next Tap would look like the same press still
        // held and add no digit.
        e.eligibleForClick = false;
        g.Raycast(e, results);
        EXPECT_TRUE(results.empty()) << "the gesture never reports a hit";
    }
    static void TapDigits(HiddenCommand& g, const std::string& digits) {
        for (char d : digits) Tap(g, Cell(d - '0'));
    }
};

TEST_F(HiddenCommandTest, RunsOnThePressThatCompletesTheCode) {
    struct Case {
        std::string password, taps;
        int matches;
    };
    // The counts follow from comparing the last n digits after each press. With 1212, the taps
    // 121212 match at the fourth press and again at the sixth; with 7931, the taps 7931931 end on
    // 1931 and match once.
    const std::vector<Case> cases = {
        {"7931", "793", 0},         // the first n-1 presses can never match
        {"7931", "7931", 1},
        {"7931", "79531", 0},       // a wrong press in between: enter it again in full
        {"7931", "795317931", 1},
        {"7931", "79317931", 2},    // the word keeps sliding after a match
        {"7931", "7931931", 1},     // no shortcut unless the code's end repeats its start
        {"1212", "121212", 2},      // ...which this one does
        {"5", "555", 3},
    };
    for (const Case& c : cases) {
        matches = 0;
        // Commands from earlier cases get none of these taps, because Raycast is called on g
        // itself.
        HiddenCommand& g = Make(c.password);
        TapDigits(g, c.taps);
        EXPECT_EQ(matches, c.matches) << c.password << " / " << c.taps;
    }
}

// Only a tap counts, with the digit of the cell it went down in: a press held over several
// queries and released in place, quickly. A press held too long, one that became a drag, or one
// released far from where it began adds nothing.
TEST_F(HiddenCommandTest, OnlyAShortPressReleasedInPlaceIsATap) {
    struct Case {
        const char* what;
        double heldSeconds;
        Vec2 releaseOffset;
        bool dragged;
        const char* word;
    };
    const Case cases[] = {
        {"a tap held over ten queries", 0.2, {0, 0}, false, " 7"},
        {"a tap that slid a little", 0.2, {3, -4}, false, " 7"},
        {"held past the tap time", HiddenCommand::kTapSeconds + 0.1, {0, 0}, false, "  "},
        {"a drag", 0.2, {0, 0}, true, "  "},
        {"released far away", 0.2, {200, 0}, false, "  "},
    };
    for (const Case& c : cases) {
        HiddenCommand& g = Make("77");
        std::vector<RaycastResult> results;
        PointerEventData e;
        e.position = Cell(7);
        e.eligibleForClick = true;
        for (int query = 0; query < 10; ++query) {
            g.Raycast(e, results);
            runtime.Frame(static_cast<float>(c.heldSeconds / 10));
        }
        EXPECT_EQ(g.Word(), "  ") << c.what << ": nothing counts before the release";
        e.position = Cell(7) + c.releaseOffset;
        e.eligibleForClick = false;
        e.dragging = c.dragged;
        g.Raycast(e, results);
        EXPECT_EQ(g.Word(), c.word) << c.what;
        EXPECT_EQ(matches, 0) << c.what;
    }
}

// The whole code must be tapped within kCodeSeconds: the same taps spread over longer never match.
TEST_F(HiddenCommandTest, TheCodeMustBeTappedWithinItsTimeWindow) {
    const std::string code = "7979797979";
    struct Case {
        double gap;
        int matches;
    };
    const Case cases[] = {{0.3, 1}, {HiddenCommand::kCodeSeconds / 9 - 0.01, 1}, {HiddenCommand::kCodeSeconds / 9 + 0.05, 0}};
    for (const Case& c : cases) {
        matches = 0;
        HiddenCommand& g = Make(code);
        for (char d : code) {
            Tap(g, Cell(d - '0'));
            runtime.Frame(static_cast<float>(c.gap));
        }
        EXPECT_EQ(matches, c.matches) << c.gap;
    }
}

TEST_F(HiddenCommandTest, PressesOnOrBeyondTheEdgesAddNothing) {
    HiddenCommand& g = Make("123");
    // The right and top edges are exclusive and the left and bottom inclusive: x = 540 adds
    // nothing, while 539.99 and 0 below both land in a cell.
    for (Vec2 p : {Vec2{kW, 10}, Vec2{10, kH}, Vec2{-1, 10}, Vec2{10, -0.5f}}) Tap(g, p);
    EXPECT_EQ(g.Word(), "   ");
    Tap(g, {kW - 0.01f, kH - 0.01f});
    Tap(g, {0, 0});
    EXPECT_EQ(g.Word(), " 91");
}

TEST_F(HiddenCommandTest, AnEmptyPasswordMakesTheGestureInert) {
    HiddenCommand& g = Make("");
    // A word of nine blanks cannot equal an empty password.
    EXPECT_EQ(g.Word(), std::string(9, ' '));
    TapDigits(g, "123456789123456789");
    EXPECT_EQ(matches, 0);
}

TEST_F(HiddenCommandTest, AMatchWithoutAnActionDoesNothing) {
    HiddenCommand& g = Make("1");
    // Takes away the counter that Make installed; the digit must still be recorded.
    g.onMatch(nullptr);
    TapDigits(g, "1");
    EXPECT_EQ(g.Word(), "1");
}

TEST_F(HiddenCommandTest, WatchesThePointerThroughTheUiEventSystem) {
    runtime.AddSystem(std::make_unique<EventSystem>());
    HiddenCommand& g = Make("37");
    auto press = [&](Vec2 p, bool dragAway) {
        runtime.Inputs().Push({InputEvent::Type::PointerDown, p});
        runtime.Frame(1.0f / 60);
        runtime.Frame(1.0f / 60);  // held: queried again with no new press
        if (dragAway) {
            runtime.Inputs().Push({InputEvent::Type::PointerMove, p + Vec2{0, 60}});
            runtime.Frame(1.0f / 60);
        }
        runtime.Inputs().Push({InputEvent::Type::PointerUp, p});
        runtime.Frame(1.0f / 60);
    };
    // A drag that starts in a cell of the code is no tap; taps in the code's cells are.
    press(Cell(3), true);
    press(Cell(7), true);
    EXPECT_EQ(matches, 0);
    EXPECT_EQ(g.Word(), "  ");
    press(Cell(3), false);
    press(Cell(7), false);
    EXPECT_EQ(matches, 1);
}

}  // namespace
