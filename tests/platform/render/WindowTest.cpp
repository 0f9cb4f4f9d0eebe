#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteLoader.h"
#include "platform/window/Window.h"
#include "support/TempFolder.h"

namespace {

// Runs on SDL's offscreen video driver, as the test environment sets. The picture is the whole
// window at every shape, drawn to its corners in the camera's background: no letterbox bars.
// SDL's own software renderer, because the offscreen driver's GL surface keeps its first size.
TEST(Window, PictureFillsTheWindowAtAnyShape) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    platform::Runtime rt;
    auto& camera = rt.MainScene().CreateObject("Main Camera").AddBehaviour<platform::Camera>();
    camera.SetBackground({0, 1, 0, 1});
    platform::Window window;
    std::string error;
    ASSERT_TRUE(window.Open({}, error)) << error;
    EXPECT_TRUE(window.PumpEvents(rt.Inputs()));
    EXPECT_EQ(rt.Inputs().ScreenWidth(), 540);
    EXPECT_EQ(rt.Inputs().ScreenHeight(), 960);
    testsupport::TempFolder temp;
    struct Case {
        int w, h;
    };
    for (Case c : {Case{800, 800}, Case{300, 1000}, Case{1080, 1920}, Case{960, 540}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        window.SetSize(c.w, c.h);
        window.PumpEvents(rt.Inputs());
        EXPECT_EQ(rt.Inputs().ScreenWidth(), c.w);
        EXPECT_EQ(rt.Inputs().ScreenHeight(), c.h);
        const auto png = temp / "frame.png";
        ASSERT_TRUE(window.WritePng(png, error)) << error;
        auto image = platform::SpriteLoader::Decode(png);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{c.w - 1, 0}, std::pair{0, c.h - 1}, std::pair{c.w - 1, c.h - 1}}) {
            const unsigned char* p = &image->rgba[static_cast<size_t>((y * image->width + x) * 4)];
            EXPECT_LT(p[0], 20) << x << "," << y;
            EXPECT_GT(p[1], 235) << "the background reaches the corner " << x << "," << y;
        }
    }
    EXPECT_FALSE(window.Paused());
    unsetenv("SDL_RENDER_DRIVER");
}

}  // namespace
