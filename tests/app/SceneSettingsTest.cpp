/*
 * Checks that scene settings change the physics layers, gravity and pointer picking while their
 * object lives, and that destroying it puts the defaults back. One pointer press at the same spot
 * is sent before and after the removal, and the counter on the rear object shows which collider
 * took it.
 */
#include <gtest/gtest.h>

#include "app/SceneSettings.h"
#include "platform/core/Layers.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/ColliderPointerRelay.h"
#include "platform/ui/PointerEventData.h"
#include "support/FieldSetter.h"

namespace {

// Counts the presses that reach its own object's collider.
struct Pressed : platform::Behaviour {
    int presses = 0;
    void OnColliderPress(const platform::PointerEventData&) override { ++presses; }
};

TEST(SceneSettingsTest, LayerPairsStopTouchingAndOnlyPointerLayersTakePressesTriggersIncluded) {
    platform::Runtime rt;
    rt.Inputs().SetScreenSize(540, 960);
    auto& cam = rt.MainScene().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetLocalPosition({0, 0, -10});
    cam.AddBehaviour<platform::Camera>();
    // A trigger on the pointer layer (a bumper in a tray box) behind a solid collider on another.
    auto& bumper = rt.MainScene().CreateObject("Bumper");
    bumper.SetLayer(platform::Layers::Index("SettingsTestBumper"));
    auto& trigger = bumper.AddBehaviour<platform::SphereCollider>();
    trigger.SetRadius(0.5f);
    trigger.SetTrigger(true);
    auto& pressed = bumper.AddBehaviour<Pressed>();
    auto& area = rt.MainScene().CreateObject("Area");
    area.SetLocalPosition({0, 0, -1});
    area.AddBehaviour<platform::SphereCollider>().SetRadius(0.5f);

    platform::LogCapture log;
    auto& settingsObject = rt.MainScene().CreateObject("Settings");
    // Kept inactive until the fields are filled, so the settings start with their values in place.
    settingsObject.SetActive(false);
    auto& settings = settingsObject.AddBehaviour<app::SceneSettings>();
    // Apply returns its problems, so empty means every field was found. The entry without a slash
    // is a valid string here; it is reported only when the settings start, and the good pair
    // beside it still works.
    EXPECT_TRUE(testsupport::FieldSetter()
                    .Strings("ignoreCollisions", {"SettingsTestBall/SettingsTestBall", "NoSlash"})
                    .Strings("pointerLayers", {"SettingsTestBumper"})
                    .Vec3("gravity", {0, -4, 0})
                    .Apply(settings)
                    .empty());
    settingsObject.SetActive(true);
    rt.Run(1);

    int ball = platform::Layers::Index("SettingsTestBall");
    EXPECT_FALSE(platform::Physics::LayersCollide(ball, ball));
    EXPECT_EQ(platform::Physics::Gravity(), (platform::Vec3{0, -4, 0}));
    EXPECT_TRUE(log.Has(platform::LogLevel::Error, "NoSlash"));

    platform::ColliderPointerRelay relay;
    platform::PointerEventData e;
    // The centre of the 540 x 960 screen, so the pick runs along x = y = 0 and meets the area at z
    // = -1 before the bumper at z = 0. Only the layer filter lets the bumper win.
    e.position = {270, 480};
    relay.Press(e);
    EXPECT_EQ(pressed.presses, 1);
    EXPECT_EQ(relay.Pressed(), &bumper);

    platform::Destroy(settingsObject);  // the default picker is back: the solid area is in front
    // A frame has to pass for the destruction to take effect.
    rt.Run(1);
    relay.Press(e);
    EXPECT_EQ(pressed.presses, 1);
    EXPECT_TRUE(platform::Physics::LayersCollide(ball, ball));
    EXPECT_EQ(platform::Physics::Gravity(), (platform::Vec3{0, -9.81f, 0}));
}

}  // namespace
