#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteLoader.h"
#include "platform/resources/TemplateReader.h"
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

// With new glyphs limited to no time, a frame leaves out text it has not drawn before and says
// so; without the limit the text is drawn, and from then on a limited frame draws it whole, since
// its glyphs are made. The frames come after the renderer's first-use frame of one quad, as in
// the browser.
TEST(Window, TextWithGlyphsNotYetMadeIsLeftOutOfALimitedFrameAndSaidSo) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    platform::Runtime rt;
    rt.Inputs().SetScreenSize(540, 960);
    auto& eye = rt.MainScene().CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.SetLocalPosition({0, 0, -10});
    eye.AddBehaviour<platform::Camera>().SetBackground({0, 0, 0, 1});
    std::string error;
    auto tree = platform::TemplateReader::Read(nlohmann::ordered_json::parse(R"({"name": "L", "behaviours": [
        {"type": "TextLabel", "text": "8888", "fontSize": 1.2, "outline": false, "colors": ["#ffffff"]}]})"),
                                               "label.json", error);
    ASSERT_TRUE(tree) << error;
    platform::Instantiate(*tree);
    platform::Window window;
    ASSERT_TRUE(window.Open({}, error)) << error;
    window.PumpEvents(rt.Inputs());
    window.RenderWarmUp();
    testsupport::TempFolder temp;
    const auto png = temp / "frame.png";
    // Bright pixels of the frame drawn now (WritePng draws it as Render does).
    auto bright = [&] {
        EXPECT_TRUE(window.WritePng(png, error)) << error;
        auto image = platform::SpriteLoader::Decode(png);
        size_t n = 0;
        for (size_t i = 0; image && i < image->rgba.size(); i += 4) n += image->rgba[i] > 200;
        return n;
    };
    struct Step {
        std::optional<std::chrono::steady_clock::duration> limit;
        bool complete;
        bool text;
    } steps[] = {
        {std::chrono::steady_clock::duration::zero(), false, false},
        {std::nullopt, true, true},
        {std::chrono::steady_clock::duration::zero(), true, true},
    };
    for (const Step& s : steps) {
        window.LimitNewGlyphs(s.limit);
        const size_t lit = bright();
        EXPECT_EQ(window.FrameComplete(), s.complete);
        EXPECT_EQ(lit > 500, s.text) << lit << " bright pixels";
    }
    unsetenv("SDL_RENDER_DRIVER");
}

}  // namespace
