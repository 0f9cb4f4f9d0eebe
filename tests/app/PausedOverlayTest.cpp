// The "Paused" overlay of the shipped game scene, as the window host drives it: focus lost, one
// frame of no time, the picture drawn; focus back, the next frame plays on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/window/OffscreenFrame.h"
#include "support/GameSceneStart.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// White pixels in the middle band where the overlay writes "Paused".
int WhiteInTheMiddle(const platform::OffscreenFrame& frame) {
    int n = 0;
    for (int y = 480; y < 540; ++y)
        for (int x = 150; x < 390; ++x) {
            auto p = frame.Pixel(x, y);
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++n;
        }
    return n;
}

}  // namespace

TEST(PausedOverlay, ShowsWhileTheWindowIsUnfocusedAndGoesWhenItComesBack) {
    testsupport::TempFolder temp;
    fs::path saves = temp / "saves";
    {
        platform::Runtime rt;
        std::string error;
        platform::SceneObject* root = testsupport::StartGameScene(rt, saves, error);
        ASSERT_TRUE(root) << error;
        // Past the start panel, whose title covers the middle.
        rt.Inputs().Push({platform::InputEvent::Type::PointerDown, {270, 300}});
        rt.Run(2);
        rt.Inputs().Push({platform::InputEvent::Type::PointerUp, {270, 300}});
        rt.Run(30);
        platform::OffscreenFrame frame(540, 960);
        ASSERT_TRUE(frame.Valid());
        platform::SceneObject* overlay = root->FindPath("PausedUI/Overlay");
        ASSERT_TRUE(overlay);
        frame.Render();
        EXPECT_FALSE(overlay->ActiveInHierarchy());
        const int playing = WhiteInTheMiddle(frame);

        rt.Inputs().SetFocused(false);
        const double time = rt.Time();
        rt.Frame(0);
        frame.Render();
        EXPECT_TRUE(overlay->ActiveInHierarchy());
        EXPECT_GT(WhiteInTheMiddle(frame), playing + 500) << "the word shows";
        EXPECT_LT(frame.Pixel(94, 56)[0], 120) << "the game lies dimmed below";
        EXPECT_EQ(rt.Time(), time);
        if (const char* out = std::getenv("CASHFALL_TEST_SCREENSHOTS")) frame.WritePng(fs::path(out) / "paused.png");

        rt.Inputs().SetFocused(true);
        rt.Frame(1.0f / 60);
        frame.Render();
        EXPECT_FALSE(overlay->ActiveInHierarchy());
        EXPECT_LT(WhiteInTheMiddle(frame), playing + 100);
        rt.Store()->WaitIdle();
    }
}
