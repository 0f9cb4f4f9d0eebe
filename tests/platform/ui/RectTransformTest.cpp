/*
 * Checks how anchors, pivot, size delta and anchored position turn into a rectangle in screen
 * pixels, with the origin at the bottom left and y going up. The same placement is then reached by
 * other ways: nesting, moving the object itself, loading a template, copying, and resizing the
 * screen. The last test ties a canvas to an object in the world and follows it through the camera.
 * Most expected numbers rest on the 540 x 960 screen of UiScene, where one canvas pixel is one
 * screen pixel.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/core/Lifecycle.h"
#include "platform/render/Camera.h"
#include "platform/resources/TemplateReader.h"

using platform::RectTransform;
using platform::Vec2;

namespace {

// One row of the layout table: the values to set, then the rectangle they must give.
struct LayoutCase {
    // Also the end of the generated test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    float x, y, w, h;  // expected screen rectangle at 540 x 960
};

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, ScreenRectangleFollowsAnchorsPivotAndSize) {
    const LayoutCase& c = GetParam();
    uitest::UiScene s;
    auto& o = s.rt.MainScene().CreateObject("E", s.canvasObject);
    auto& r = o.AddBehaviour<RectTransform>();
    r.SetAnchorMin(c.anchorMin);
    r.SetAnchorMax(c.anchorMax);
    r.SetPivot(c.pivot);
    r.SetSizeDelta(c.sizeDelta);
    r.SetAnchoredPosition(c.anchored);
    auto rect = r.ScreenRectangle();
    EXPECT_FLOAT_EQ(rect.x, c.x);
    EXPECT_FLOAT_EQ(rect.y, c.y);
    EXPECT_FLOAT_EQ(rect.w, c.w);
    EXPECT_FLOAT_EQ(rect.h, c.h);
    EXPECT_EQ(r.AnchoredPosition(), c.anchored);
}

// The size is the span between the anchors plus the size delta, and the pivot is the point of the
// rectangle that the anchored position places. For topRight the pivot lands on (535, 955), and
// taking off 100 x 50 gives (435, 905). For topBar the width is 540 + 0, and the top edge at 950
// less 80 gives y = 870.
INSTANTIATE_TEST_SUITE_P(Cases, RectLayout,
                         ::testing::Values(
                             LayoutCase{"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, 220, 430, 100, 100},
                             LayoutCase{"bottomLeft", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 40}, 10, 20, 50, 40},
                             LayoutCase{"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, 10, 10, 520, 940},
                             LayoutCase{"topRight", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 50}, 435, 905, 100, 50},
                             LayoutCase{"topBar", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {0, 80}, 0, 870, 540, 80}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(RectTransform, NestedRectanglesAndTheObjectPlacementAreOneValue) {
    uitest::UiScene s;
    auto& panel = s.AddImage("Panel", {100, 0}, {200, 200}, nullptr, false);
    auto& child = s.rt.MainScene().CreateObject("Child", &panel);
    auto& r = child.AddBehaviour<RectTransform>();
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
    r.SetSizeDelta({10, 10});
    // Counted from the panel's bottom left corner, where the anchors are: 270 + 5 and 380 + 5.
    r.SetAnchoredPosition({5, 5});
    auto rect = r.ScreenRectangle();  // panel spans 270..470 x 380..580
    EXPECT_FLOAT_EQ(rect.x, 275);
    EXPECT_FLOAT_EQ(rect.y, 385);
    // Moving the object by its world placement (screen pixels) moves its anchored position.
    child.SetPosition({300, 400, 0});
    // 300 - 270 = 30 and 400 - 380 = 20, again from the panel's corner.
    EXPECT_EQ(r.AnchoredPosition(), (Vec2{30, 20}));
}

TEST(RectTransform, AddedToAPlacedObjectKeepsThePlacement) {
    uitest::UiScene s;
    auto& o = s.rt.MainScene().CreateObject("Placed", s.canvasObject);
    o.SetLocalPosition({40, -30, 0});
    // The new rectangle takes its anchored position from the object's local position instead of
    // resetting it to zero.
    auto& r = o.AddBehaviour<RectTransform>();
    EXPECT_EQ(r.AnchoredPosition(), (Vec2{40, -30}));
    EXPECT_EQ(o.LocalPosition(), (platform::Vec3{40, -30, 0}));
}

TEST(RectTransform, LoadedAndCopiedRectanglesArePlacedByTheirAnchors) {
    uitest::UiScene s;
    // Gives no anchored position, so the rectangle must land on the corner its anchors name, the
    // bottom left of the canvas.
    auto data = nlohmann::ordered_json::parse(R"({"name": "Panel", "behaviours": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [50, 20]}]})");
    std::string error;
    auto tree = platform::TemplateReader::Read(data, "panel.json", error);
    // Stops the test here on failure, since the tree is dereferenced below.
    ASSERT_TRUE(tree) << error;
    auto& copy = platform::Instantiate(*tree, s.canvasObject);
    auto rect = copy.GetBehaviour<RectTransform>()->ScreenRectangle();
    EXPECT_FLOAT_EQ(rect.x, 0);
    EXPECT_FLOAT_EQ(rect.y, 0);
    copy.GetBehaviour<RectTransform>()->SetAnchoredPosition({7, 9});
    // Copies the live object, so the position set after loading must come along.
    auto& again = platform::Instantiate(copy, s.canvasObject);
    EXPECT_EQ(again.GetBehaviour<RectTransform>()->AnchoredPosition(), (Vec2{7, 9}));
    EXPECT_FLOAT_EQ(again.GetBehaviour<RectTransform>()->ScreenRectangle().x, 7);
}

TEST(RectTransform, ResizingTheScreenScalesTheCanvasAndKeepsAnchoredPositions) {
    uitest::UiScene s;
    auto& o = s.rt.MainScene().CreateObject("Corner", s.canvasObject);
    auto& r = o.AddBehaviour<RectTransform>();
    r.SetAnchorMin({1, 0});
    r.SetAnchorMax({1, 0});
    r.SetPivot({1, 0});
    r.SetSizeDelta({100, 40});
    r.SetAnchoredPosition({-10, 10});
    s.rt.Inputs().SetScreenSize(1080, 1920);
    s.Frame();
    // 1080 / 540 = 2. Sizes and offsets on screen double, while the anchored position stays in
    // canvas pixels.
    EXPECT_FLOAT_EQ(s.canvas->ScaleFactor(), 2);
    auto rect = r.ScreenRectangle();
    EXPECT_FLOAT_EQ(rect.x, 1080 - 20 - 200);
    EXPECT_FLOAT_EQ(rect.y, 20);
    EXPECT_FLOAT_EQ(rect.w, 200);
    EXPECT_EQ(r.AnchoredPosition(), (Vec2{-10, 10}));
    // A wider screen at the same height keeps the scale and widens the canvas.
    s.rt.Inputs().SetScreenSize(720, 960);
    s.Frame();
    // At scale 1 the right edge is at 720, less the offset of 10 and the width of 100.
    EXPECT_FLOAT_EQ(r.ScreenRectangle().x, 720 - 10 - 100);
}

}  // namespace

namespace {

// Also after an earlier run in the same process laid out and drew its first frame: this run's
// second frame is not taken for one already laid out.
TEST(Canvas, WorldAnchoredCanvasFollowsItsFieldObjectOnScreen) {
    {
        uitest::UiScene earlier;
        earlier.Frame();
        platform::Canvas::LayoutBeforeDrawing();
    }
    uitest::UiScene s;
    auto& cam = s.rt.MainScene().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0, 0, -10});
    cam.AddBehaviour<platform::Camera>();
    auto& nail = s.rt.MainScene().CreateObject("Nail");
    nail.SetLocalPosition({1, 2, 0});  // pixel (330, 600) at 60 pixels per unit
    auto& holder = s.rt.MainScene().CreateObject("UnlockCanvas", &nail);
    holder.AddBehaviour<platform::Canvas>().SetMode(platform::CanvasMode::WorldAnchored);
    auto& button = s.AddImage("Unlock", {0, 0}, {40, 20}, &holder, false);
    s.Frame();
    auto r = button.GetBehaviour<RectTransform>()->ScreenRectangle();
    // The nail is at pixel (330, 600) and the button is centred on it: half of 40 x 20 taken off
    // gives (310, 590).
    EXPECT_FLOAT_EQ(r.x, 310);
    EXPECT_FLOAT_EQ(r.y, 590);
    nail.SetLocalPosition({-1, 0, 0});
    s.Frame();
    // World x of -1 is pixel 270 - 60 = 210, less half the width.
    EXPECT_FLOAT_EQ(button.GetBehaviour<RectTransform>()->ScreenRectangle().x, 190);
}

}  // namespace
