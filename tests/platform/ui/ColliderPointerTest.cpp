/*
 * Checks how pointer input reaches behaviours on an object with a physics collider, and when the
 * UI takes it first. FieldScene adds a camera and a sphere in the world to the shared UI scene;
 * tests push pointer events in screen pixels, run frames and read what Grabbed logged.
 */
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"

namespace {

class Grabbed : public platform::Behaviour {
public:
    std::vector<std::string> log;
    // Position of the latest event, in screen pixels.
    platform::Vec2 last;
    void OnColliderPress(const platform::PointerEventData& e) override { Add("press", e); }
    void OnColliderDrag(const platform::PointerEventData& e) override { Add("drag", e); }
    void OnColliderRelease(const platform::PointerEventData& e) override { Add("release", e); }

private:
    void Add(const char* what, const platform::PointerEventData& e) {
        log.push_back(what);
        last = e.position;
    }
};

// Camera at the origin, 60 pixels per unit: world (1, 0) is pixel (330, 480).
struct FieldScene : uitest::UiScene {
    Grabbed* grabbed;
    FieldScene() {
        auto& cam = rt.MainScene().CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetLocalPosition({0, 0, -10});
        cam.AddBehaviour<platform::Camera>();
        auto& bumper = rt.MainScene().CreateObject("Bumper");
        bumper.SetLocalPosition({1, 0, 0});
        // Radius 0.5 is 30 pixels, so the sphere covers x from 300 to 360 on screen.
        bumper.AddBehaviour<platform::SphereCollider>().SetRadius(0.5f);
        grabbed = &bumper.AddBehaviour<Grabbed>();
        Frame();
    }
};

TEST(ColliderPointer, PressDragsEveryFrameWhileHeldAndReleasesAnywhere) {
    FieldScene s;
    s.Down({330, 480});
    s.Frame();
    s.Frame();
    s.Move({100, 100});
    s.Frame();
    s.Up({20, 20});
    s.Frame();
    s.Frame();
    // One entry for each of the first four frames: the second drags though the pointer has not
    // moved, the third drags far outside the sphere, and the fourth logs a release without a drag.
    // The fifth adds nothing.
    EXPECT_EQ(s.grabbed->log, (std::vector<std::string>{"press", "drag", "drag", "release"}));
    EXPECT_EQ(s.grabbed->last, (platform::Vec2{20, 20}));
}

TEST(ColliderPointer, PressBesideTheColliderOrOnAUiButtonDoesNotReachIt) {
    FieldScene s;
    s.Down({200, 480});
    s.Up({200, 480});
    s.Frame();
    // Centred on pixel (330, 480) and 80 wide, so it covers the whole sphere.
    auto& b = s.AddImage("Buy", {60, 0}, {80, 80}, nullptr, false);
    b.AddBehaviour<platform::Button>();
    s.Down({330, 480});
    s.Up({330, 480});
    s.Frame();
    EXPECT_TRUE(s.grabbed->log.empty());
    // A full-screen handler that is not a button (the main button) shares the press.
    b.SetActive(false);
    s.AddImage("MainButton", {0, 0}, {540, 960});
    s.Down({330, 480});
    s.Frame();
    EXPECT_EQ(s.grabbed->log, (std::vector<std::string>{"press"}));
    // The recorder on MainButton got the same press that the sphere logged.
    EXPECT_EQ(s.Take(), (std::vector<std::string>{"MainButton:enter", "MainButton:down"}));
}

}  // namespace
