/*
 * Steps a ButtonPressAnimation through a Runtime at 60 frames a second and reads the result from
 * the anchored position of its RectTransform. The fixture tests call the pointer handlers
 * directly, with no event system in between, so they check the animation alone. The last test
 * builds its own canvas and event system and pushes raw input, to check that presses and exits
 * arrive at those handlers.
 */
#include <gtest/gtest.h>

#include "Orvane/ui/ButtonPressAnimation.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "support/FieldSetter.h"

using namespace platform;
using Orvane::UI::ButtonPressAnimation;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ButtonPressAnimationTest : public ::testing::Test {
protected:
    Runtime runtime;
    RectTransform* root = nullptr;
    ButtonPressAnimation* anim = nullptr;
    SceneObject* button = nullptr;
    PointerEventData event;

    void SetUp() override {
        button = &runtime.MainScene().CreateObject("Button");
        // The object stays inactive until _root is set, so the animation is never active without
        // its target.
        button->SetActive(false);
        root = &button->AddBehaviour<RectTransform>();
        // A non-zero x makes a stray write to x visible in the tests.
        root->SetAnchoredPosition({30, 0});
        anim = &button->AddBehaviour<ButtonPressAnimation>();
        EXPECT_TRUE(testsupport::FieldSetter().Ref("_root", root).Apply(*anim).empty());
        button->SetActive(true);
    }
    float Y() const { return root->AnchoredPosition().y; }
};

TEST_F(ButtonPressAnimationTest, PressSinksToPressYAndReleaseBouncesBackToZero) {
    anim->OnPointerDown(event);
    // The extra frame covers rounding in the steps, so a 0.05 s press has surely reached its end.
    runtime.RunSeconds(0.05f + kFrame, kFrame);
    EXPECT_NEAR(Y(), -15, 1e-4);
    EXPECT_EQ(root->AnchoredPosition().x, 30);  // x is never touched
    anim->OnPointerUp(event);
    runtime.RunSeconds(0.1f, kFrame);
    EXPECT_LT(Y(), 0);
    runtime.RunSeconds(0.2f, kFrame);
    EXPECT_NEAR(Y(), 0, 1e-4);
    EXPECT_EQ(root->AnchoredPosition().x, 30);
}

// A release right after the press starts from where the press tween stood, and the press tween
// no longer pulls the button down. The pointer leaving the button acts as a release.
TEST_F(ButtonPressAnimationTest, EarlyReleaseOrExitKillsThePressWhereItStands) {
    for (bool exit : {false, true}) {
        SCOPED_TRACE(exit);
        anim->OnPointerDown(event);
        // One frame is about 0.017 s, a third of the 0.05 s press, so y must lie strictly between
        // 0 and -15.
        runtime.Run(1, kFrame);
        float y0 = Y();
        EXPECT_LT(y0, 0);
        EXPECT_GT(y0, -15);
        exit ? anim->OnPointerExit(event) : anim->OnPointerUp(event);
        // Twenty frames last 0.33 s, well past the press time: a press tween still alive would
        // pull y below y0. The upper bound also rules out overshooting the rest position.
        for (int i = 0; i < 20; ++i) {
            runtime.Run(1, kFrame);
            EXPECT_GE(Y(), y0 - 1e-4f);
            EXPECT_LE(Y(), 1e-4f);
        }
        EXPECT_NEAR(Y(), 0, 1e-4);
    }
}

TEST_F(ButtonPressAnimationTest, ReenablingInTheMiddleOfAPressRestoresTheRestPosition) {
    root->SetAnchoredPosition({30, 0});
    anim->OnPointerDown(event);
    runtime.RunSeconds(0.1f, kFrame);
    EXPECT_NEAR(Y(), -15, 1e-4);
    button->SetActive(false);
    // No frame runs before the check, so the position has to be restored by the switch itself, not
    // by a tween.
    button->SetActive(true);
    EXPECT_EQ(root->AnchoredPosition(), (Vec2{30, 0}));
}

// Through the UI event system: a press sinks the button, and sliding off it while pressed
// brings it back as a release does.
TEST(ButtonPressAnimationEvents, PressAndSlideOffThroughTheEventSystem) {
    Runtime rt;
    rt.AddSystem(std::make_unique<EventSystem>());
    SceneObject& canvas = rt.MainScene().CreateObject("Canvas");
    canvas.AddBehaviour<Canvas>();
    canvas.AddBehaviour<GraphicRaycaster>();
    SceneObject& button = rt.MainScene().CreateObject("Button", &canvas);
    button.SetActive(false);
    auto& rect = button.AddBehaviour<RectTransform>();
    rect.SetSizeDelta({200, 100});
    button.AddBehaviour<Image>();
    auto& anim = button.AddBehaviour<ButtonPressAnimation>();
    EXPECT_TRUE(testsupport::FieldSetter().Ref("_root", &rect).Apply(anim).empty());
    button.SetActive(true);

    rt.Inputs().Push({InputEvent::Type::PointerMove, {270, 480}});
    rt.Inputs().Push({InputEvent::Type::PointerDown, {270, 480}});
    rt.RunSeconds(0.1f, kFrame);
    EXPECT_NEAR(rect.AnchoredPosition().y, -15, 1e-4);
    // A button 200 by 100 centred at (270, 480) spans y 430 to 530, so y 100 is far outside it. No
    // PointerUp is pushed, which leaves the exit as the only thing that can raise the button.
    rt.Inputs().Push({InputEvent::Type::PointerMove, {270, 100}});
    rt.RunSeconds(0.3f, kFrame);
    EXPECT_NEAR(rect.AnchoredPosition().y, 0, 1e-4);
}

}  // namespace
