/*
 * Checks the hint's finger, which swings between minus and plus half the hint's width, here -100
 * and 100 for a width of 200. SetUp builds the hint inactive and sets the finger reference before
 * activating it; the tests then advance the runtime and read X().
 */
#include <gtest/gtest.h>

#include "game/visuals/HowToPlay.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "support/FieldSetter.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class HowToPlayTest : public ::testing::Test {
protected:
    Runtime runtime;
    SceneObject* hint = nullptr;
    RectTransform* finger = nullptr;
    HowToPlay* how = nullptr;

    void SetUp() override {
        hint = &runtime.MainScene().CreateObject("HowToPlay");
        hint->SetActive(false);
        hint->AddBehaviour<RectTransform>().SetSizeDelta({200, 80});
        finger = &runtime.MainScene().CreateObject("Finger", hint).AddBehaviour<RectTransform>();
        how = &hint->AddBehaviour<HowToPlay>();
        EXPECT_TRUE(testsupport::FieldSetter().Ref("_fingerTransform", finger).Apply(*how).empty());
        hint->SetActive(true);
    }
    float X() const { return finger->AnchoredPosition().x; }
};

TEST_F(HowToPlayTest, FingerSwingsAcrossHalfTheWidthAndBackForever) {
    runtime.Run(1, kFrame);  // the first frame shows the hint and starts the swing
    EXPECT_NEAR(X(), -100, 1.0f);
    EXPECT_EQ(finger->AnchoredPosition().y, 0);
    // Together with the first frame this makes 0.6 s, half of a 1.2 s crossing.
    runtime.RunSeconds(0.6f - kFrame, kFrame);
    EXPECT_NEAR(X(), 0, 1.0f);  // in-out: half way at half time
    runtime.RunSeconds(0.6f, kFrame);
    EXPECT_NEAR(X(), 100, 1e-3);
    runtime.RunSeconds(1.2f, kFrame);
    EXPECT_NEAR(X(), -100, 1e-3);
    // Five round trips of 2.4 s, so the finger must be back at the left edge without drift.
    runtime.RunSeconds(12.0f, kFrame);
    EXPECT_NEAR(X(), -100, 1e-3);
}

TEST_F(HowToPlayTest, ShowingTwiceKeepsTheSwingAndHideStopsIt) {
    runtime.RunSeconds(0.5f, kFrame);
    float x = X();
    how->Show();
    EXPECT_EQ(X(), x);  // not put back to the start
    runtime.Run(1, kFrame);
    EXPECT_GT(X(), x);

    how->Hide();
    EXPECT_FALSE(hint->ActiveSelf());
    x = X();
    runtime.RunSeconds(0.5f, kFrame);
    EXPECT_EQ(X(), x);

    how->Show();  // a new swing from the left edge
    EXPECT_TRUE(hint->ActiveSelf());
    // Read before another frame runs: Show itself puts the finger at the start after a Hide.
    EXPECT_EQ(X(), -100);
}

}  // namespace
