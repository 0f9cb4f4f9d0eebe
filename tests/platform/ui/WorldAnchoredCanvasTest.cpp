#include <gtest/gtest.h>

#include <algorithm>

#include "UiTestScene.h"
#include "platform/render/Camera.h"

namespace {

// A button canvas that rides on a field object: it must sit where the object is on screen, follow
// it when it moves, take presses there, and lose them to nothing under the object's old place.
TEST(WorldAnchoredCanvasTest, FollowsItsParentOnScreenAndTakesPressesThere) {
    uitest::UiScene ui;
    ui.canvasObject->SetActive(false);
    auto& cam = ui.rt.MainScene().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0, 0, -10});
    cam.AddBehaviour<platform::Camera>();  // 60 pixels per unit, origin at pixel (270, 480)

    auto& nail = ui.rt.MainScene().CreateObject("Nail");
    nail.SetLocalPosition({2, 1, 0});
    auto& canvasObject = ui.rt.MainScene().CreateObject("LockCanvas", &nail);
    auto& canvas = canvasObject.AddBehaviour<platform::Canvas>();
    canvas.SetMode(platform::CanvasMode::WorldAnchored);
    canvasObject.AddBehaviour<platform::GraphicRaycaster>();
    auto& button = ui.AddImage("Unlock", {0, 0}, {60, 40}, &canvasObject);
    auto& rect = *button.GetBehaviour<platform::RectTransform>();
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    ui.Frame();

    platform::Vec3 at = canvasObject.Position();
    EXPECT_NEAR(at.x, 270 + 120, 0.01);
    EXPECT_NEAR(at.y, 480 + 60, 0.01);
    ui.Down({390 + 25, 540 - 15});
    ui.Up({390 + 25, 540 - 15});
    ui.Frame();
    EXPECT_EQ(ui.Take(), (std::vector<std::string>{"Unlock:enter", "Unlock:down", "Unlock:up", "Unlock:click"}));

    nail.SetLocalPosition({-2, 1, 0});  // the level slides: the button goes with it
    ui.Frame();
    ui.Take();
    ui.Down({390, 540});
    ui.Up({390, 540});
    ui.Frame();
    std::vector<std::string> after = ui.Take();
    EXPECT_EQ(std::count(after.begin(), after.end(), "Unlock:down"), 0);
    EXPECT_NEAR(canvasObject.Position().x, 270 - 120, 0.01);
}

}  // namespace
