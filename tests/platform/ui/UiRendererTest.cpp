/*
 * Draws UI scenes into an offscreen frame and reads pixels back, to check which canvas or child
 * covers which and where aligned text lands. Tests change the scene, render, then compare colours
 * or look for lit pixels; the first also checks that presses follow what is seen.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/ui/Text.h"
#include "platform/window/OffscreenFrame.h"

using platform::Color;
using Rgba = std::array<unsigned char, 4>;

namespace {

TEST(UiRenderer, OverlayCanvasesCoverCameraCanvasesAndChildrenCoverParents) {
    uitest::UiScene s;
    auto& back = s.AddImage("Back", {0, 0}, {540, 960}, nullptr, false);
    back.GetBehaviour<platform::Image>()->SetColor(Color::Red());
    auto& child = s.AddImage("Child", {0, 0}, {100, 100}, &back, false);
    child.GetBehaviour<platform::Image>()->SetColor({0, 1, 0, 1});
    // A camera canvas of a higher sorting order still goes under the overlay.
    auto& camObject = s.rt.MainScene().CreateObject("CameraCanvas");
    auto& cam = camObject.AddBehaviour<platform::Canvas>();
    cam.SetMode(platform::CanvasMode::ScreenSpaceCamera);
    cam.SetSortingOrder(10);
    camObject.AddBehaviour<platform::GraphicRaycaster>();
    auto& under = s.AddImage("Under", {0, 0}, {540, 960}, &camObject);
    under.GetBehaviour<platform::Image>()->SetColor({0, 0, 1, 1});
    s.Frame();
    platform::OffscreenFrame frame(540, 960);
    frame.Render();
    // The child covers 220 to 320 by 430 to 530, so the centre shows it, while (10, 10) shows its
    // red parent.
    EXPECT_EQ(frame.Pixel(270, 480), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(frame.Pixel(10, 10), (Rgba{255, 0, 0, 255}));
    // The hidden overlay lets the camera canvas show and take the press.
    back.SetActive(false);
    frame.Render();
    EXPECT_EQ(frame.Pixel(10, 10), (Rgba{0, 0, 255, 255}));
    s.Down({10, 10});
    s.Frame();
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"Under:enter", "Under:down"}));
}

TEST(UiRenderer, TextIsDrawnInsideItsRectangleByAlignment) {
    uitest::UiScene s;
    auto& o = s.rt.MainScene().CreateObject("Label", s.canvasObject);
    auto& r = o.AddBehaviour<platform::RectTransform>();
    // Centred on the screen, so the text may use x from 70 to 470 and y from 450 to 510.
    r.SetSizeDelta({400, 60});
    auto& text = o.AddBehaviour<platform::Text>();
    text.SetText("<b>WWWW</b>");
    platform::OffscreenFrame frame(540, 960);
    // Counts the columns in [x0, x1) with at least one bright pixel; the break leaves a column at
    // its first hit, so it counts once.
    auto inkColumns = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 450; y < 510; ++y)
                if (frame.Pixel(x, y)[0] > 128) {
                    ++n;
                    break;
                }
        return n;
    };
    const std::pair<platform::TextAlign, std::array<bool, 3>> cases[] = {
        {platform::TextAlign::Left, {true, false, false}},
        {platform::TextAlign::Center, {false, true, false}},
        {platform::TextAlign::Right, {false, false, true}},
    };
    // The strips tested are the first, middle and last 80 pixels of the rectangle. Ink must show
    // in the one that matches the alignment and in neither of the others.
    for (auto [align, inked] : cases) {
        text.SetAlignment(align);
        s.Frame();
        frame.Render();
        EXPECT_EQ(inkColumns(70, 150) > 0, inked[0]);
        EXPECT_EQ(inkColumns(230, 310) > 0, inked[1]);
        EXPECT_EQ(inkColumns(390, 470) > 0, inked[2]);
    }
}

}  // namespace
