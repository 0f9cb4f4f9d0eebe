#include <gtest/gtest.h>

#include "platform/core/EventBus.h"
#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/ColliderPointerRelay.h"

using namespace platform;

namespace {

// Everything one run changes outside its scenes goes with it: the next run starts from the
// defaults even when the first one never undid anything.
TEST(RuntimeSettingsTest, WhatARunChangesDoesNotReachTheNextRun) {
    int heard = 0;
    int pickerCalls = 0;
    int firstRunLayer = 0;
    {
        Runtime rt;
        Layers::Index("SettingsRunA");
        firstRunLayer = Layers::Index("SettingsRunB");
        Physics::SetLayerCollision(firstRunLayer, firstRunLayer, false);
        Physics::SetGravity({3, 0, 0});
        EventBus::Subscribe("test.Run", [&] { ++heard; });
        EventBus::Raise("test.Run");
        ColliderPointerRelay::SetPicker([&](Vec2) -> Collider* {
            ++pickerCalls;
            return nullptr;
        });
        PointerEventData e;
        ColliderPointerRelay().Press(e);
        ASSERT_EQ(heard, 1);
        ASSERT_EQ(pickerCalls, 1);
    }
    Runtime rt;
    EXPECT_EQ(Layers::Find("SettingsRunA"), -1);
    EXPECT_EQ(Layers::Find("SettingsRunB"), -1);
    EXPECT_TRUE(Physics::LayersCollide(firstRunLayer, firstRunLayer));
    EXPECT_EQ(Physics::Gravity(), (Vec3{0, -9.81f, 0}));
    EXPECT_EQ(EventBus::Count("test.Run"), 0);
    EventBus::Raise("test.Run");
    EXPECT_EQ(heard, 1);
    PointerEventData e;
    ColliderPointerRelay().Press(e);  // the physics ray again; without a camera it finds nothing
    EXPECT_EQ(pickerCalls, 1);
}

// A body moved into another scene, as a new root or under an object already there, is simulated
// by that scene's world from the next step, in 3D and in 2D.
TEST(RuntimeSettingsTest, ABodyMovedToAnotherSceneJoinsThatScenesWorld) {
    for (bool asRoot : {true, false}) {
        SCOPED_TRACE(asRoot ? "as a root" : "under an object");
        Runtime rt;
        Scene& other = rt.CreateScene("Other");
        SceneObject& holder = other.CreateObject("holder");
        SceneObject& flat = rt.MainScene().CreateObject("cash");
        flat.AddBehaviour<Rigidbody2D>();
        flat.AddBehaviour<BoxCollider2D>();
        SceneObject& round = rt.MainScene().CreateObject("ball");
        round.SetPosition({5, 0, 0});
        round.AddBehaviour<Rigidbody>();
        round.AddBehaviour<SphereCollider>();
        rt.Run(1);
        ASSERT_EQ(PhysicsWorld2D::Of(rt.MainScene()).BodyCount(), 1);
        ASSERT_EQ(PhysicsWorld::Of(rt.MainScene()).BodyCount(), 1);
        for (SceneObject* o : {&flat, &round}) {
            if (asRoot) other.MoveHere(*o);
            else o->SetParent(&holder);
        }
        float flatY = flat.Position().y, roundY = round.Position().y;
        rt.Run(1);
        EXPECT_EQ(PhysicsWorld2D::Of(rt.MainScene()).BodyCount(), 0);
        EXPECT_EQ(PhysicsWorld2D::Of(other).BodyCount(), 1);
        EXPECT_EQ(PhysicsWorld::Of(rt.MainScene()).BodyCount(), 0);
        EXPECT_EQ(PhysicsWorld::Of(other).BodyCount(), 1);
        EXPECT_LT(flat.Position().y, flatY);
        EXPECT_LT(round.Position().y, roundY);
    }
}

}  // namespace
