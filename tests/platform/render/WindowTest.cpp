/*
 * Opens a window, resizes it and pumps its events into the runtime's inputs, which must then
 * report the largest 9:16 area that fits.
 */
#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/window/Window.h"

namespace {

// Runs on SDL's offscreen video driver, as the test environment sets.
TEST(Window, PictureKeepsNineBySixteenAndIsLetterboxedInAnyWindow) {
    platform::Runtime rt;
    platform::Window window;
    std::string error;
    ASSERT_TRUE(window.Open({}, error)) << error;
    EXPECT_TRUE(window.PumpEvents(rt.Inputs()));
    EXPECT_EQ(rt.Inputs().ScreenWidth(), 540);
    EXPECT_EQ(rt.Inputs().ScreenHeight(), 960);
    struct Case {
        int w, h, screenW, screenH;
    };
    // At 800x800 the height limits the picture: 800 * 9 / 16 = 450. At 300x1000 the width does:
    // 300 * 16 / 9 = 533.3, expected as 533.
    for (Case c : {Case{800, 800, 450, 800}, Case{300, 1000, 300, 533}, Case{1080, 1920, 1080, 1920}}) {
        window.SetSize(c.w, c.h);
        window.PumpEvents(rt.Inputs());
        EXPECT_EQ(rt.Inputs().ScreenWidth(), c.screenW) << c.w << "x" << c.h;
        EXPECT_EQ(rt.Inputs().ScreenHeight(), c.screenH) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(window.Paused());
}

}  // namespace
