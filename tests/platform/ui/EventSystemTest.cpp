/*
 * Checks which UI element gets each pointer event and in what order, then how Button and Slider
 * respond to such input. Tests place images in a UiScene, queue pointer input and run a frame, in
 * which the event system asks the raycasters what lies under the pointer and calls the handlers.
 * Recorders write the calls to the scene's log, and Take returns and empties it, so each check
 * covers the events since the one before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

using platform::Vec2;
using Strings = std::vector<std::string>;

namespace {

// Screen centre is (270, 480); canvas pixels equal screen pixels at 540 x 960.
TEST(EventSystem, TopmostElementTakesThePressAndNonTargetsAreSkipped) {
    uitest::UiScene s;
    s.AddImage("Back", {0, 0}, {200, 200});
    auto& front = s.AddImage("Front", {0, 0}, {100, 100});
    s.Down({270, 480});
    // Press and release queued for the same frame are both handled, in order.
    s.Up({270, 480});
    s.Frame();
    EXPECT_EQ(s.Take(), (Strings{"Front:enter", "Front:down", "Front:up", "Front:click"}));

    // A graphic that refuses hits lets the press through to the one below.
    front.GetBehaviour<platform::Image>()->SetRaycastTarget(false);
    s.Down({270, 480});
    s.Frame();
    // Front was still hovered after the first click, so its exit comes first, then Back is entered
    // and pressed.
    EXPECT_EQ(s.Take(), (Strings{"Front:exit", "Back:enter", "Back:down"}));
}

TEST(EventSystem, EventsGoToTheNearestHandlerAbove) {
    uitest::UiScene s;
    auto& button = s.AddImage("Button", {0, 0}, {200, 100});
    // The label lies on top and is hit, but has no handler, so the events go up to its parent.
    s.AddImage("Label", {0, 0}, {150, 50}, &button, false);
    s.Down({270, 480});
    // Moves about 5 pixels from the press and still counts as a click.
    s.Up({275, 482});
    s.Frame();
    EXPECT_EQ(s.Take(), (Strings{"Button:enter", "Button:down", "Button:up", "Button:click"}));
}

TEST(EventSystem, MovingPastTheThresholdTurnsAPressIntoADrag) {
    uitest::UiScene s;
    s.AddImage("Pad", {0, 0}, {400, 400});
    s.Down({270, 480});
    s.Frame();
    EXPECT_TRUE(s.rt.FindSystem<platform::EventSystem>()->Pointer().eligibleForClick);
    s.Move({274, 480});  // under the threshold: still a press
    s.Frame();
    s.Move({300, 480});
    s.Frame();
    EXPECT_FALSE(s.rt.FindSystem<platform::EventSystem>()->Pointer().eligibleForClick);
    s.Move({310, 490});
    s.Up({310, 490});
    s.Frame();
    // The move to 300 gives begin and the first drag together; the move to 310 gives the second in
    // the same frame as the release. The drag has cost the press its click, and end comes after
    // up.
    EXPECT_EQ(s.Take(), (Strings{"Pad:enter", "Pad:down", "Pad:begin", "Pad:drag", "Pad:drag", "Pad:up", "Pad:end"}));
}

TEST(EventSystem, ReleasingElsewhereGivesNoClickAndLeavingGivesExit) {
    uitest::UiScene s;
    // On screen A spans x 120 to 220 and B 320 to 420, so the pointer goes from the middle of one
    // to the middle of the other.
    s.AddImage("A", {-100, 0}, {100, 100});
    s.AddImage("B", {100, 0}, {100, 100});
    s.Down({170, 480});
    s.Frame();
    s.Move({370, 480});
    s.Frame();
    s.Up({370, 480});
    s.Frame();
    // The drag stays with the pressed element while the pointer crosses to another.
    EXPECT_EQ(s.Take(), (Strings{"A:enter", "A:down", "A:exit", "B:enter", "A:begin", "A:drag", "A:up", "A:end"}));
    s.Move({10, 10});
    s.Frame();
    EXPECT_EQ(s.Take(), (Strings{"B:exit"}));
}

TEST(EventSystem, HigherSortingOrderCanvasWinsAndCanvasWithoutRaycasterTakesNothing) {
    uitest::UiScene s;
    s.AddImage("Low", {0, 0}, {100, 100});
    auto& topObject = s.rt.MainScene().CreateObject("Top");
    auto& top = topObject.AddBehaviour<platform::Canvas>();
    top.SetSortingOrder(5);
    auto& gfx = topObject.AddBehaviour<platform::GraphicRaycaster>();
    s.AddImage("High", {0, 0}, {100, 100}, &topObject);
    s.Down({270, 480});
    s.Frame();
    EXPECT_EQ(s.Take(), (Strings{"High:enter", "High:down"}));
    s.Up({270, 480});
    s.Frame();
    // Drops the events of the release, so the next check starts from an empty log.
    s.Take();
    gfx.SetEnabled(false);  // an overlay without a raycaster (the touch cursor) hides nothing
    s.Down({270, 480});
    s.Frame();
    EXPECT_EQ(s.Take(), (Strings{"High:exit", "Low:enter", "Low:down"}));
}

// A raycaster that only watches, as a hidden tap gesture does.
class Watcher : public platform::BaseRaycaster {
public:
    std::vector<bool> seen;
    void Raycast(const platform::PointerEventData& e, std::vector<platform::RaycastResult>&) override {
        seen.push_back(e.eligibleForClick);
    }
};

TEST(EventSystem, RaycastersSeeEveryFrameAndThePressFlagRiseAndFall) {
    uitest::UiScene s;
    auto& w = s.rt.MainScene().CreateObject("W").AddBehaviour<Watcher>();
    s.Frame();
    s.Down({100, 100});
    s.Frame();
    s.Frame();
    s.Up({100, 100});
    s.Frame();
    // One entry per frame: idle, pressed, held, released. The flag is already up in the frame of
    // the press and down in that of the release, and it rises though nothing lies under the
    // pointer.
    EXPECT_EQ(w.seen, (std::vector<bool>{false, true, true, false}));
}

TEST(Button, ClickCallsListenersOnlyWhileInteractableAndDimsItsGraphic) {
    uitest::UiScene s;
    auto& o = s.AddImage("Buy", {0, 0}, {100, 100}, nullptr, false);
    int clicks = 0;
    auto& button = o.AddBehaviour<platform::Button>();
    button.AddListener([&] { ++clicks; });
    auto* image = o.GetBehaviour<platform::Image>();
    button.SetTargetGraphic(image);
    s.Down({270, 480});
    s.Up({270, 480});
    s.Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->DrawColor(), platform::Color::White());
    button.SetInteractable(false);
    s.Down({270, 480});
    s.Up({270, 480});
    s.Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_LT(image->DrawColor().a, 1);
}

TEST(Slider, ValueIsClampedAndDrivesTheFillAnchors) {
    uitest::UiScene s;
    auto& bar = s.AddImage("Bar", {0, 0}, {200, 20}, nullptr, false);
    // With a size delta of zero the fill's width comes from its anchors alone: a quarter of the
    // 200 pixel bar is 50.
    auto& fill = s.AddImage("Fill", {0, 0}, {0, 0}, &bar, false);
    auto& slider = bar.AddBehaviour<platform::Slider>();
    auto* fillRect = fill.GetBehaviour<platform::RectTransform>();
    slider.SetFillRect(fillRect);
    slider.SetInteractable(true);
    slider.SetValue(0.25f);
    EXPECT_FLOAT_EQ(fillRect->AnchorMax().x, 0.25f);
    EXPECT_FLOAT_EQ(fillRect->Size().x, 50);
    slider.SetValue(3);
    EXPECT_FLOAT_EQ(slider.Value(), 1);
    // NaN fails every ordered comparison, so limiting the value to a range by comparing may let it
    // through; the slider turns it into 0.
    slider.SetValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider.Value(), 0);
    // Interactable: a press sets the value from the pointer's x across the bar (170..370).
    s.Down({320, 480});
    s.Frame();
    // (320 - 170) / 200 = 0.75.
    EXPECT_NEAR(slider.Value(), 0.75f, 1e-4);
}

}  // namespace
