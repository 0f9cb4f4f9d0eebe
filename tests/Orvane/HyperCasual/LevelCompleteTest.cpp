/*
 * Checks that the level-complete banner's image is visible on activation, gone after one frame,
 * and then follows Show and Hide.
 */
#include <gtest/gtest.h>

#include "Orvane/HyperCasual/LevelComplete.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "support/FieldSetter.h"

using namespace platform;

TEST(LevelCompleteTest, HiddenOnItsFirstFrameThenShownAndHiddenOnRequest) {
    Runtime runtime;
    SceneObject& banner = runtime.MainScene().CreateObject("LevelComplete");
    // Inactive until the image reference is set, so that activation, which comes last, finds the
    // field filled.
    banner.SetActive(false);
    Image& image = banner.AddBehaviour<Image>();
    auto& complete = banner.AddBehaviour<Orvane::HyperCasual::LevelComplete>();
    EXPECT_TRUE(testsupport::FieldSetter().Ref("image", &image).Apply(complete).empty());
    banner.SetActive(true);
    EXPECT_TRUE(image.Enabled());
    runtime.Run(1);
    EXPECT_FALSE(image.Enabled());
    complete.Show();
    EXPECT_TRUE(image.Enabled());
    complete.Hide();
    EXPECT_FALSE(image.Enabled());
}
