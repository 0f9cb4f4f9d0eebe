/*
 * Checks sprites from the PNG file through the loader to the pixels, both drawn directly by the
 * painter and through a SpriteRenderer in a scene, and checks that an Image can take its size from
 * its sprite. The fixture writes a tiny two-coloured picture into a temporary folder and points
 * the resource root there, so the colour found at a pixel tells which half of the sprite landed on
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteLoader.h"
#include "platform/window/OffscreenFrame.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/render/PngWriter.h"
#include "platform/render/SoftwarePainter.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using platform::Color;

namespace {

// A 4 x 2 sprite: left half red, right half blue, in a resource folder of its own.
class SpriteFolder : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    // Initialised from temp, so it has to be declared after it.
    fs::path root = temp.Path();
    // Read while the fixture is constructed, before SetUp changes the root, so that TearDown can
    // put the old one back.
    fs::path previous = platform::Resources::Root();
    void SetUp() override {
        fs::create_directories(root / "ui");
        unsigned char px[2][4][4];
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                bool left = x < 2;
                unsigned char c[4] = {static_cast<unsigned char>(left ? 255 : 0), 0,
                                      static_cast<unsigned char>(left ? 0 : 255), 255};
                std::copy(c, c + 4, px[y][x]);
            }
        // The last argument is the row length in bytes: 4 pixels of 4 bytes.
        ASSERT_TRUE(platform::PngWriter::Write(root / "ui/Half.png", 4, 2, &px[0][0][0], 16));
        platform::Resources::SetRoot(root);
        // The root and the loader's sprites are changed together, here and in TearDown, so no test
        // draws a picture loaded under another root.
        platform::SpriteLoader::Clear();
    }
    void TearDown() override {
        platform::Resources::SetRoot(previous);
        platform::SpriteLoader::Clear();
    }
    // Rows are stored top first while the painter's y runs upwards, so y is flipped: in a
    // 100-pixel frame y = 35 reads row 64.
    static std::array<unsigned char, 4> At(const platform::SoftwarePainter& p, int x, int y) {
        const unsigned char* q = p.Pixels() + static_cast<size_t>((p.Height() - 1 - y) * p.Stride() + 4 * x);
        return {q[0], q[1], q[2], q[3]};
    }
};

TEST_F(SpriteFolder, SpritesScaleTintAndTurnAboutTheirCentre) {
    platform::SoftwarePainter p(100, 100);
    p.Clear(Color::Black());
    p.Sprite("ui/Half", {10, 40}, {50, 60}, Color::White());
    EXPECT_EQ(At(p, 15, 50), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    EXPECT_EQ(At(p, 45, 50), (std::array<unsigned char, 4>{0, 0, 255, 255}));
    EXPECT_EQ(At(p, 5, 50), (std::array<unsigned char, 4>{0, 0, 0, 255}));
    // Turned 90 degrees anticlockwise, the red half points down; a tint multiplies.
    p.Clear(Color::Black());
    // The 40 by 20 sprite turns about (30, 50) and then covers x 20 to 40 and y 30 to 70. Both
    // points checked below lie outside the unturned rectangle, which ends at y = 40 and y = 60.
    p.Sprite("ui/Half", {10, 40}, {50, 60}, {1, 1, 1, 1}, 90);
    EXPECT_EQ(At(p, 30, 35)[0], 255);
    EXPECT_EQ(At(p, 30, 65)[2], 255);
    p.Sprite("ui/Half", {50, 40}, {10, 60}, Color::White());  // mirrored: blue on the left
    EXPECT_EQ(At(p, 15, 50)[2], 255);
    // Opaque, so it replaces the mirrored sprite beneath; red becomes 255 * 0.5 = 127.5, rounded
    // to 128.
    p.Sprite("ui/Half", {10, 40}, {50, 60}, {0.5f, 1, 1, 1});
    EXPECT_EQ(At(p, 15, 50)[0], 128);
    EXPECT_EQ(p.SpriteSize("ui/Half"), (platform::Vec2{4, 2}));
    // Capturing has to begin before the first use of the missing sprite. It is asked for twice, by
    // size and by drawing, but the error may be logged once only.
    platform::LogCapture log;
    EXPECT_EQ(p.SpriteSize("ui/Missing"), (platform::Vec2{}));
    p.Sprite("ui/Missing", {0, 0}, {10, 10}, Color::White());
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "ui/Missing"), 1);
}

TEST_F(SpriteFolder, SpriteRendererDrawsItsWorldSizeAtItsPlace) {
    platform::Runtime rt;
    auto& cam = rt.MainScene().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0, 0, -10});
    cam.AddBehaviour<platform::Camera>().SetBackground(Color::Black());
    auto& o = rt.MainScene().CreateObject("Cash");
    o.SetLocalPosition({1, 1, 0});  // pixel (330, 540), 60 pixels per unit
    auto& sprite = o.AddBehaviour<platform::SpriteRenderer>();
    sprite.SetSprite("ui/Half");
    sprite.SetSize({2, 1});  // 120 x 60 pixels
    rt.Frame(1.0f / 60);
    platform::OffscreenFrame frame(540, 960);
    frame.Render();
    // The sprite spans x 270 to 390 and y 510 to 570. The first two points lie 10 pixels inside
    // its left and right ends, the last two 10 pixels beyond its top and left edges.
    EXPECT_EQ(frame.Pixel(280, 540), (std::array<unsigned char, 4>{255, 0, 0, 255}));
    EXPECT_EQ(frame.Pixel(380, 540), (std::array<unsigned char, 4>{0, 0, 255, 255}));
    EXPECT_EQ(frame.Pixel(330, 580), (std::array<unsigned char, 4>{0, 0, 0, 255}));
    EXPECT_EQ(frame.Pixel(260, 540), (std::array<unsigned char, 4>{0, 0, 0, 255}));
}

TEST_F(SpriteFolder, NativeSizeSizesTheImageRectangle) {
    platform::Runtime rt;
    auto& canvas = rt.MainScene().CreateObject("Canvas");
    canvas.AddBehaviour<platform::Canvas>();
    auto& o = rt.MainScene().CreateObject("Hand", &canvas);
    auto& image = o.AddBehaviour<platform::Image>();
    image.SetSprite("ui/Half");
    image.SetNativeSize();
    // The rectangle takes the picture's own 4 by 2 pixels as its size. The test adds no
    // RectTransform itself and relies on the object having one by now.
    EXPECT_EQ(o.GetBehaviour<platform::RectTransform>()->Size(), (platform::Vec2{4, 2}));
}

}  // namespace
