/*
 * Drives the on-screen hand cursor through whole frames with pushed input, then checks what its
 * overlay shows. A test writes the settings file, makes the overlay, which reads that file as its
 * behaviour is added, pushes pointer or key events, runs frames and looks at the child objects,
 * their images and the log. The settings must therefore be written before the overlay is made or
 * enabled again. The resource root is shared state outside the fixture, so it is pointed at the
 * test's folder for one test and put back afterwards. Expected figures count frames of 1/60 s, so
 * a change of frame length shifts them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "touch_cursor/Cursor.h"
#include "touch_cursor/ImageExt.h"
#include "support/TempFolder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The step sets the numbers below: a fade of 6 per second moves 0.1 in one frame, and a delay of
// 0.2 s lasts about 12 frames.
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kHand = "sprites/cursor/Hand";
constexpr const char* kTapped = "sprites/cursor/HandTapped";
constexpr const char* kRipple = "sprites/cursor/Ripple";

// Each test writes its own "CursorSetting" into a fresh assets folder that also holds the
// shipped cursor sprites.
class CursorTest : public ::testing::Test {
protected:
    // Declaration order matters: dir is initialised from temp, and members are destroyed in
    // reverse, so the runtime is gone before the folder is removed.
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    Runtime runtime;

    // The sprites are copied because the root is a single folder: once it points at dir, both the
    // settings and the images are looked up there.
    void SetUp() override {
        fs::copy(fs::path(CASHFALL_ASSET_DIR) / "sprites", dir / "sprites", fs::copy_options::recursive);
        Resources::SetRoot(dir);
    }
    // The root outlives the fixture while the folder does not, so it goes back to the shipped
    // assets for whatever runs next in this process.
    void TearDown() override {
        Resources::SetRoot(CASHFALL_ASSET_DIR);
    }

    // Fields given here are laid over the two hand images and win on an equal name. Each call
    // replaces the whole file, so nothing carries over from an earlier call. The stream is a
    // temporary, closed at the end of its statement, so the text is on disk before an overlay
    // reads it. A test that needs one of the hand images absent has to write the file itself.
    void WriteSettings(nlohmann::json fields = nlohmann::json::object()) {
        nlohmann::json j = {{"normalHand", kHand}, {"tapedHand", kTapped}};
        j.update(fields);
        std::ofstream(dir / "CursorSetting.json") << j.dump();
    }

    // Adding the behaviour builds the overlay within the call, with no frame needed, so the
    // settings file must be in place first. Tests rely on this when they inspect the children
    // straight away.
    SceneObject& MakeOverlay() {
        SceneObject& o = runtime.MainScene().CreateObject("TouchCursor");
        o.AddBehaviour<Cinema::Cursor>();
        return o;
    }

    // These only push an event; the tests run a frame afterwards before they expect the overlay to
    // have reacted.
    void Move(Vec2 p) { runtime.Inputs().Push({InputEvent::Type::PointerMove, p}); }
    void Press(Vec2 p) { runtime.Inputs().Push({InputEvent::Type::PointerDown, p}); }
    void Lift(Vec2 p) { runtime.Inputs().Push({InputEvent::Type::PointerUp, p}); }
    void Key(Key k, bool down) {
        runtime.Inputs().Push({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, {}, k});
    }
    // A frame as the host runs it: the renderer lays the canvases out after the frame.
    void Frame() {
        runtime.Frame(kFrame);
        Canvas::LayoutAll();
    }

    // The odd spelling is the child's real name and must match it. The result is dereferenced
    // unchecked, so call this only for an overlay that was built.
    static SceneObject& CursorOf(SceneObject& overlay) { return *overlay.FindChild("Cusor"); }
    // Needs settings with a normal hand: without one the child exists but carries no Image, and
    // this would dereference null.
    static Image& ImageOf(SceneObject& overlay) { return *CursorOf(overlay).GetBehaviour<Image>(); }
};

// Compares x and y and ignores z, since these are places on the screen.
void ExpectNear(Vec3 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST_F(CursorTest, BuildsOverlayAboveEverythingAndBindsOnReenable) {
    WriteSettings();
    SceneObject& overlay = MakeOverlay();

    Canvas* canvas = overlay.GetBehaviour<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->Mode(), CanvasMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->SortingOrder(), 1000);
    ASSERT_EQ(overlay.ChildCount(), 2u);
    EXPECT_EQ(overlay.Child(0)->Name(), "Cusor");
    EXPECT_EQ(overlay.Child(1)->Name(), "CenterImage");

    Image& hand = ImageOf(overlay);
    EXPECT_EQ(hand.Sprite(), kHand);
    EXPECT_EQ(hand.Rect()->Size(), (Vec2{96, 128}));  // native size of the sprite

    SceneObject& marker = *overlay.Child(1);
    Image* dot = marker.GetBehaviour<Image>();
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->Sprite(), "sprites/CenterCircle");
    EXPECT_EQ(dot->GetColor(), Color::Red());
    EXPECT_EQ(marker.LocalScale(), (Vec3{0.1f, 0.1f, 0.1f}));
    ExpectNear(marker.Position(), {270, 480});  // the screen centre

    // Disabling and enabling, by the behaviour or by its object, binds to what is there.
    auto& cursor = *overlay.GetBehaviour<Cinema::Cursor>();
    cursor.SetEnabled(false);
    cursor.SetEnabled(true);
    overlay.SetActive(false);
    overlay.SetActive(true);
    Frame();
    // Two rounds of disabling and enabling have passed by now. Had either built afresh instead of
    // binding, there would be more than two children, or a second Canvas or Image on the same
    // object.
    EXPECT_EQ(overlay.ChildCount(), 2u);
    EXPECT_EQ(overlay.GetBehaviours<Canvas>().size(), 1u);
    EXPECT_EQ(CursorOf(overlay).GetBehaviours<Image>().size(), 1u);

    // The bound overlay still works: it follows the pointer.
    Move({100, 200});
    Frame();
    ExpectNear(CursorOf(overlay).Position(), {100, 200});
}

// Two different outcomes: with no file the overlay stays empty and silent, while a field of the
// wrong type also leaves it empty but logs an error naming the file and the field.
TEST_F(CursorTest, MissingOrBrokenSettingsLeaveTheOverlayUnbuilt) {
    {
        // The capture starts before the overlay is made, because the messages under test are
        // logged while the behaviour is being added.
        LogCapture log;
        SceneObject& overlay = MakeOverlay();
        Frame();
        EXPECT_EQ(overlay.ChildCount(), 0u);
        EXPECT_EQ(overlay.GetBehaviour<Canvas>(), nullptr);
        EXPECT_TRUE(log.Lines().empty());
    }
    {
        std::ofstream(dir / "CursorSetting.json") << R"({"normalHand": "sprites/cursor/Hand", "smooth": "fast"})";
        LogCapture log;
        SceneObject& overlay = MakeOverlay();
        Frame();
        EXPECT_EQ(overlay.ChildCount(), 0u);
        EXPECT_TRUE(log.Has(LogLevel::Error, "CursorSetting.json"));
        EXPECT_TRUE(log.Has(LogLevel::Error, "\"smooth\""));
    }
}

// Calls the loader directly, without an overlay. One bad speed does not reject the file: the
// settings still come back, with 1 in place of 0.
TEST_F(CursorTest, NonPositiveEffectSpeedFallsBackToOneWithAnError) {
    WriteSettings({{"effectSpeed", 0}});
    LogCapture log;
    auto settings = Cinema::SettingData::Load();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->effectSpeed, 1.0f);
    EXPECT_TRUE(log.Has(LogLevel::Error, "\"effectSpeed\""));
}

TEST_F(CursorTest, WithoutNormalHandLogsAndShowsOnlyTheMarker) {
    // Written by hand because WriteSettings would put the normal hand back in. Type 2 fades the
    // hand on a press, so the taps below also run that path with no image to fade.
    std::ofstream(dir / "CursorSetting.json") << R"({"centerAdjustment": true, "DisplayType": 2})";
    LogCapture log;
    SceneObject& overlay = MakeOverlay();
    EXPECT_EQ(log.Count(LogLevel::Error, "カーソル画像が設定されていないよ！"), 1);
    // The system's own words, then the file and the field.
    EXPECT_TRUE(log.Has(LogLevel::Error, "カーソル画像が設定されていないよ！ (" + (dir / "CursorSetting.json").string() +
                                             ": field \"normalHand\")"));
    ASSERT_EQ(overlay.ChildCount(), 2u);
    EXPECT_EQ(CursorOf(overlay).GetBehaviour<Image>(), nullptr);

    // The marker is switched off first, so finding it active after the tap shows that the cursor
    // turned it on again.
    overlay.Child(1)->SetActive(false);
    Press({10, 10});
    Frame();
    Lift({10, 10});
    Frame();
    EXPECT_TRUE(overlay.Child(1)->ActiveSelf());
}

// The share is held within 0 to 1 and applies to the distance still left, so n frames cover 1 - (1
// - smooth)^n. With 0.5 the hand goes from (270, 480) towards (370, 280) through (320, 380) and
// then (345, 330). A share of -1 acts as 0, and 3 acts as 1.
TEST_F(CursorTest, SmoothingCoversItsShareOfTheDistanceEachFrame) {
    struct Case {
        float smooth;
        float afterOne, afterTwo;  // share of the distance covered
    };
    const Case cases[] = {{1, 1, 1}, {0.5f, 0.5f, 0.75f}, {0, 0, 0}, {-1, 0, 0}, {3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smooth);
        WriteSettings({{"smooth", c.smooth}});
        SceneObject& overlay = MakeOverlay();
        Vec2 start{270, 480}, target{370, 280};
        ExpectNear(CursorOf(overlay).Position(), start);
        Move(target);
        Frame();
        ExpectNear(CursorOf(overlay).Position(), start + (target - start) * c.afterOne);
        Frame();
        ExpectNear(CursorOf(overlay).Position(), start + (target - start) * c.afterTwo);
        // The cases share one runtime and scene, so the finished overlay is switched off before
        // the next one is made.
        overlay.SetActive(false);
    }
}

TEST_F(CursorTest, OffScreenPointerStaysPutOrGoesBackToTheCentre) {
    // An odd size tells whole-pixel halves from exact ones: the two centres lie half a pixel
    // apart, far more than the tolerance of ExpectNear.
    runtime.Inputs().SetScreenSize(541, 961);
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        WriteSettings({{"backToCenter", back}});
        SceneObject& overlay = MakeOverlay();
        Move({100, 100});
        Frame();
        // One point beyond each of the four edges. The pointer returns to (100, 100) after each,
        // so every edge is tried from the same spot.
        for (Vec2 off : {Vec2{-1, 100}, Vec2{100, -1}, Vec2{542, 100}, Vec2{100, 962}}) {
            Move(off);
            Frame();
            // Whole pixels: 541 / 2 and 961 / 2, not the canvas centre 270.5, 480.5.
            ExpectNear(CursorOf(overlay).Position(), back ? Vec2{270, 480} : Vec2{100, 100});
            Move({100, 100});
            Frame();
        }
        overlay.SetActive(false);
    }
}

// Flip negates the x scale alone, which gives (-2, 2, 2) for a scale of 2.
TEST_F(CursorTest, FlipAngleScaleAndPivotPlaceTheHand) {
    WriteSettings({{"flip", true}, {"scale", 2}, {"angle", 30}, {"center", {0.2, 0.9}}});
    SceneObject& overlay = MakeOverlay();
    Move({200, 300});
    Frame();
    SceneObject& cursor = CursorOf(overlay);
    EXPECT_EQ(cursor.LocalScale(), (Vec3{-2, 2, 2}));
    EXPECT_NEAR(cursor.LocalRotation().AngleZ(), 30, 1e-3);
    EXPECT_EQ(cursor.GetBehaviour<RectTransform>()->Pivot(), (Vec2{0.2f, 0.9f}));
    // The pivot sits on the pointer; the rest of the hand is turned and mirrored about it.
    ExpectNear(cursor.Position(), {200, 300});
    RectTransform& rect = *cursor.GetBehaviour<RectTransform>();
    Vec2 min = rect.LocalMin();
    Vec3 corner = cursor.TransformPoint({min.x, min.y, 0});  // the hand's bottom-left corner
    // Mirror and scale come first, then the turn, then the move to the pointer. For the 96 x 128
    // hand with pivot (0.2, 0.9) the corner starts at (-19.2, -115.2), becomes (38.4, -230.4) when
    // scaled, and turned by 30 degrees ends near (148.5, -180.3) from the pointer.
    Vec3 expected = Quat::AngleAxis(30, {0, 0, 1}) * Vec3{-min.x * 2, min.y * 2, 0};
    ExpectNear(corner, Vec2{200 + expected.x, 300 + expected.y});

    // Enabling again reads the file anew. The scale is set from the new values, not multiplied
    // onto the old ones: x comes back positive, at 0.5. The cursor reference stays usable because
    // the same child is bound.
    WriteSettings({{"flip", false}, {"scale", 0.5}});
    overlay.SetActive(false);
    overlay.SetActive(true);
    Frame();
    EXPECT_EQ(cursor.LocalScale(), (Vec3{0.5f, 0.5f, 0.5f}));
}

// Frames until `done` holds, from now; -1 when it never does within `limit` frames.
template <class F>
int FramesUntil(Runtime& rt, F done, int limit = 120) {
    for (int i = 1; i <= limit; ++i) {
        rt.Frame(kFrame);
        Canvas::LayoutAll();
        // The test comes after the frame and its layout, so the smallest answer is 1, even when
        // the condition held beforehand.
        if (done()) return i;
    }
    return -1;
}

// The release comes while the tapped image is still waiting for its delay. It must not cancel that
// image: the tapped hand shows first, and the normal one returns only after the release has waited
// out both delays.
TEST_F(CursorTest, TappedImageWaitsOutItsDelaysAndReleaseNeverOvertakesIt) {
    WriteSettings({{"delayInSpeed", 0.2}, {"delayOutSpeed", 0.1}});
    SceneObject& overlay = MakeOverlay();
    Image& hand = ImageOf(overlay);
    Press({100, 100});
    Frame();
    EXPECT_EQ(hand.Sprite(), kHand);
    // Release 0.1 s after the press, while the tapped image is still pending.
    for (int i = 0; i < 5; ++i) Frame();
    Lift({100, 100});
    int tapped = FramesUntil(runtime, [&] { return hand.Sprite() == kTapped; });
    // Six frames ran before the count began: the press and five more. The swap is due near frame
    // 12 in total, with one and a half frames of slack for rounding. A result of -1 would give 5
    // frames and fail as well.
    EXPECT_NEAR(static_cast<float>(6 + tapped) * kFrame, 0.2f, 1.5f * kFrame);
    int normal = FramesUntil(runtime, [&] { return hand.Sprite() == kHand; });
    // 0.2 s pending delay + 0.1 s release delay after the release at 0.1 s.
    EXPECT_NEAR(static_cast<float>(6 + tapped + normal) * kFrame, 0.4f, 1.5f * kFrame);
}

TEST_F(CursorTest, WithoutDelaysTheImageFollowsThePressAtOnce) {
    WriteSettings();
    SceneObject& overlay = MakeOverlay();
    Image& hand = ImageOf(overlay);
    Press({100, 100});
    Frame();
    EXPECT_EQ(hand.Sprite(), kTapped);
    Lift({100, 100});
    Frame();
    EXPECT_EQ(hand.Sprite(), kHand);
}

// Type 0 shows the hand throughout, type 1 while the pointer is held and type 3 while C is held.
// Types 2 and 4 fade instead and have their own test.
TEST_F(CursorTest, DisplayTypesDecideVisibility) {
    struct Case {
        int type;
        bool idle, pressed, keyC;  // cursor active when nothing is held, the pointer, or C
    };
    const Case cases[] = {{0, true, true, true}, {1, false, true, false}, {3, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        WriteSettings({{"DisplayType", c.type}});
        SceneObject& overlay = MakeOverlay();
        SceneObject& cursor = CursorOf(overlay);
        Image& hand = ImageOf(overlay);
        // Spoils the opacity on purpose, so the check after the frame shows that these types set
        // it back to 1.
        Cinema::ImageExt::SetAlpha(hand, 0.25f);
        Frame();
        EXPECT_EQ(cursor.ActiveSelf(), c.idle);
        EXPECT_EQ(hand.GetColor().a, 1.0f);  // kept opaque
        Press({50, 50});
        Frame();
        EXPECT_EQ(cursor.ActiveSelf(), c.pressed);
        Lift({50, 50});
        Frame();
        Key(Key::C, true);
        Frame();
        EXPECT_EQ(cursor.ActiveSelf(), c.keyC);
        Key(Key::C, false);
        Frame();
        EXPECT_EQ(cursor.ActiveSelf(), c.idle);
        overlay.SetActive(false);
    }
}

// The test sets the visibility itself and tries both states, since a press and a release must
// leave either one as it was.
TEST_F(CursorTest, UnknownDisplayTypeLeavesVisibilityAloneAndKeepsOpaque) {
    WriteSettings({{"DisplayType", 5}});
    SceneObject& overlay = MakeOverlay();
    SceneObject& cursor = CursorOf(overlay);
    Image& hand = ImageOf(overlay);
    for (bool active : {false, true}) {
        cursor.SetActive(active);
        Cinema::ImageExt::SetAlpha(hand, 0.25f);
        Press({50, 50});
        Frame();
        Lift({50, 50});
        Frame();
        EXPECT_EQ(cursor.ActiveSelf(), active);
        EXPECT_EQ(hand.GetColor().a, 1.0f);
    }
}

// Fades run at 6 opacity per second: 0.1 per 1/60 s frame.
TEST_F(CursorTest, FadesStartFromThePresentOpacityAndReplaceEachOther) {
    for (int type : {2, 4}) {
        SCOPED_TRACE(type);
        WriteSettings({{"DisplayType", type}, {"fadeInSpeed", 6}, {"fadeOutSpeed", 6}});
        SceneObject& overlay = MakeOverlay();
        Image& hand = ImageOf(overlay);
        // Type 2 fades with the pointer and type 4 with the C key; the rest of the loop is the
        // same for both.
        auto down = [&] { type == 2 ? Press({50, 50}) : Key(Key::C, true); };
        auto up = [&] { type == 2 ? Lift({50, 50}) : Key(Key::C, false); };
        CursorOf(overlay).SetActive(false);
        down();
        Frame();
        EXPECT_TRUE(CursorOf(overlay).ActiveSelf());
        EXPECT_GT(hand.GetColor().a, 1.0f);  // already opaque: the fade-in ends at once
        up();
        Frame();
        // The opacity stood above 1 a moment ago, yet the first step down lands on 0.9, so the
        // overshoot does not delay the fade-out. Four more frames bring 0.5.
        EXPECT_NEAR(hand.GetColor().a, 0.9f, 1e-3);  // from the present opacity, not from 0
        for (int i = 0; i < 4; ++i) Frame();
        float before = hand.GetColor().a;
        EXPECT_NEAR(before, 0.5f, 1e-3);
        down();  // halfway down, the fade turns round without a jump
        Frame();
        EXPECT_NEAR(hand.GetColor().a, before + 0.1f, 1e-3);
        float last = hand.GetColor().a;
        for (int i = 0; i < 8; ++i) {
            Frame();
            EXPECT_GE(hand.GetColor().a, last);  // the fade-out no longer pulls against it
            last = hand.GetColor().a;
        }
        EXPECT_GT(last, 1.0f);
        up();
        // A fade ends on the first step past its limit and leaves the opacity there. Five further
        // frames must not take it a full step below 0, and the object stays active although
        // nothing of it shows.
        FramesUntil(runtime, [&] { return hand.GetColor().a < 0; });
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_LT(hand.GetColor().a, 0.0f);
        EXPECT_GT(hand.GetColor().a, -0.1f);  // the fade-out ended
        EXPECT_TRUE(CursorOf(overlay).ActiveSelf());
        overlay.SetActive(false);
    }
}

TEST_F(CursorTest, RippleStaysWhereTheTapWasAndLaterRipplesAreTintedAndSized) {
    WriteSettings({{"tapedEffect", kRipple}, {"tapedEffectColor", {1, 0, 0, 0.5}}, {"effectSpeed", 1}});
    SceneObject& overlay = MakeOverlay();
    Move({100, 200});
    Frame();
    Press({100, 200});
    Frame();
    SceneObject* ripple = overlay.FindChild("TappedEffect");
    ASSERT_NE(ripple, nullptr);  // created under the cursor, left on the overlay at the end of the frame
    EXPECT_TRUE(ripple->ActiveSelf());
    Image& image = *ripple->GetBehaviour<Image>();
    EXPECT_EQ(image.Sprite(), kRipple);
    EXPECT_EQ(image.GetColor(), Color::White());
    EXPECT_EQ(image.Rect()->Size(), (Vec2{100, 100}));  // a new image's default size
    EXPECT_NEAR(ripple->LocalScale().x, 0.1f, 1e-6);  // the first step follows the end of the frame

    Lift({100, 200});
    // The pointer leaves while the ring is still growing, so a ring that was still tied to the
    // hand would be carried to (400, 700).
    Move({400, 700});
    int frames = FramesUntil(runtime, [&] { return !ripple->ActiveSelf(); });
    EXPECT_EQ(frames, 20);  // 20 steps of 0.1 up to 2, then one more wait
    EXPECT_NEAR(ripple->LocalScale().x, 2, 1e-3);
    ExpectNear(ripple->Position(), {100, 200});
    ExpectNear(CursorOf(overlay).Position(), {400, 700});

    // A finished ring is hidden, not destroyed, so the pointer and the image reference taken above
    // still hold for the second tap. That tap brings the tint and the 128 x 128 size, which the
    // first ring did not have.
    Press({400, 700});
    Frame();
    EXPECT_EQ(overlay.FindChild("TappedEffect"), ripple);  // reused
    EXPECT_EQ(CursorOf(overlay).FindChild("TappedEffect"), nullptr);
    EXPECT_EQ(image.GetColor(), (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(image.Rect()->Size(), (Vec2{128, 128}));
    ExpectNear(ripple->Position(), {400, 700});
}

// The ring belongs to the hand: a tap leaves one only while the display type shows the hand.
TEST_F(CursorTest, TapRingFollowsTheDisplayType) {
    struct Case {
        int type;
        bool holdC;     // C held during the tap
        bool fadedOut;  // types 2 and 4: the hand faded out before
        bool ring;
    };
    // In types 1 and 2 the press itself shows the hand, so a ring appears. Type 3 needs C held. In
    // type 4 a faded-out hand is still an active object, so its opacity has to count as well.
    const Case cases[] = {
        {0, false, false, true}, {1, false, false, true}, {2, false, false, true}, {3, false, false, false},
        {3, true, false, true},  {4, false, true, false}, {4, true, false, true},  {5, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " C " << c.holdC << " faded " << c.fadedOut);
        // At 100 per second one frame moves the opacity by about 1.7, so a fade is over in a
        // single step and the frames below are ample.
        WriteSettings({{"DisplayType", c.type}, {"tapedEffect", kRipple}, {"fadeInSpeed", 100}, {"fadeOutSpeed", 100}});
        SceneObject& overlay = MakeOverlay();
        if (c.type == 5) CursorOf(overlay).SetActive(false);  // an unknown type leaves it hidden
        if (c.fadedOut) {
            Key(Key::C, true);
            Frame();
            Key(Key::C, false);
            for (int i = 0; i < 5; ++i) Frame();
        }
        if (c.holdC) Key(Key::C, true);
        Frame();
        Press({100, 200});
        Frame();
        SceneObject* ripple = overlay.FindChild("TappedEffect");
        // No ring may mean that none was created or that it is not active; both count as absent.
        EXPECT_EQ(ripple != nullptr && ripple->ActiveInHierarchy(), c.ring);
        Lift({100, 200});
        if (c.holdC) Key(Key::C, false);
        Frame();
        overlay.SetActive(false);
    }
}

TEST_F(CursorTest, WithoutTappedHandPressesChangeNothing) {
    // Written by hand because WriteSettings always supplies the tapped hand. The effect is set
    // here, yet without a tapped image it must not appear either.
    std::ofstream(dir / "CursorSetting.json") << R"({"normalHand": "sprites/cursor/Hand", "tapedEffect": "sprites/cursor/Ripple"})";
    SceneObject& overlay = MakeOverlay();
    Press({100, 100});
    Frame();
    EXPECT_EQ(ImageOf(overlay).Sprite(), kHand);
    EXPECT_EQ(overlay.FindChild("TappedEffect"), nullptr);
    // The ring is created under the cursor and moved to the overlay later, so both places are
    // searched.
    EXPECT_EQ(CursorOf(overlay).FindChild("TappedEffect"), nullptr);
}

// The hand sits right under the finger on the topmost canvas; taps must still reach the game.
TEST_F(CursorTest, TapsGoThroughTheOverlayToTheInterfaceBelow) {
    WriteSettings({{"tapedEffect", kRipple}, {"centerAdjustment", true}});
    // The fixture has no event system of its own, and the button needs one to turn pointer events
    // into clicks.
    runtime.AddSystem(std::make_unique<EventSystem>());
    SceneObject& hud = runtime.MainScene().CreateObject("Hud");
    hud.AddBehaviour<Canvas>();
    hud.AddBehaviour<GraphicRaycaster>();
    SceneObject& buttonObject = runtime.MainScene().CreateObject("Button", &hud);
    buttonObject.AddBehaviour<RectTransform>().SetSizeDelta({200, 100});
    buttonObject.AddBehaviour<Image>();
    int clicks = 0;
    buttonObject.AddBehaviour<Button>().AddListener([&] { ++clicks; });
    SceneObject& overlay = MakeOverlay();
    overlay.AddBehaviour<GraphicRaycaster>();  // even a raycaster on the overlay finds nothing to hit

    for (int i = 0; i < 2; ++i) {  // the second tap lands on the ripple of the first
        // The centre is the hardest spot: the hand, the centre marker and the ring all lie over
        // the button there.
        Move({270, 480});
        Frame();
        Press({270, 480});
        Frame();
        Lift({270, 480});
        Frame();
    }
    EXPECT_EQ(clicks, 2);
}

// The fades depend on this: they end by stepping past 1 or below 0, and a clamp would hide that
// from the checks above. The other three channels are compared exactly, as they must come through
// untouched.
TEST(ImageExtTest, SetAlphaKeepsTheColourAndDoesNotClamp) {
    Runtime rt;
    Image& image = rt.MainScene().CreateObject("i").AddBehaviour<Image>();
    image.SetColor({0.2f, 0.4f, 0.6f, 1});
    Cinema::ImageExt::SetAlpha(image, 1.5f);
    EXPECT_EQ(image.GetColor(), (Color{0.2f, 0.4f, 0.6f, 1.5f}));
    Cinema::ImageExt::SetAlpha(image, -0.1f);
    EXPECT_EQ(image.GetColor().a, -0.1f);
}

}  // namespace
