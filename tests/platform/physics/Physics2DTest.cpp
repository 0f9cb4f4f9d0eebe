/*
 * Steps a 2D world by fixed 0.02 s frames and checks that bodies and their scene objects stay in
 * agreement in both directions: simulation moves the object, and code that moves the object moves
 * the body. It also covers switching the body type and taking bodies out and back. Cash builds a
 * falling 0.4 by 0.2 box and Floor a static edge, so resting heights follow from half the box
 * height, 0.1.
 */
#include <gtest/gtest.h>

#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace platform;

namespace {

class Physics2DTest : public ::testing::Test {
protected:
    Runtime runtime;
    Scene& scene = runtime.MainScene();

    Rigidbody2D& Cash(Vec2 at, float degrees = 0) {
        SceneObject& o = scene.CreateObject("cash");
        o.SetPosition({at.x, at.y, 0.5f});
        o.SetRotation(Quat::AngleAxis(degrees, {0, 0, 1}));
        Rigidbody2D& rb = o.AddBehaviour<Rigidbody2D>();
        o.AddBehaviour<BoxCollider2D>().SetSize({0.4f, 0.2f});
        return rb;
    }
    void Floor(float y) {
        SceneObject& o = scene.CreateObject("floor");
        o.SetPosition({0, y, 0});
        // x and y pairs: a segment from (-3, 0) to (3, 0) around the object.
        o.AddBehaviour<EdgeCollider2D>().SetPoints({-3, 0, 3, 0});
    }
};

TEST_F(Physics2DTest, BodiesFallOntoStaticEdgesAndMoveTheirObjects) {
    Floor(-2);
    Rigidbody2D& cash = Cash({0, 0});
    runtime.Run(150, 0.02f);
    EXPECT_NEAR(cash.Position().y, -1.9f, 0.02f);  // half its height above the floor
    EXPECT_NEAR(cash.Object().Position().y, cash.Position().y, 1e-5f);
    EXPECT_EQ(cash.Object().Position().z, 0.5f);  // the 2D world leaves z alone
    EXPECT_NEAR(cash.Rotation(), 0.0f, 0.5f);
}

TEST_F(Physics2DTest, VelocityRotationAndSpinUseWorldUnitsAndDegrees) {
    SceneObject& o = scene.CreateObject("spinner");
    Rigidbody2D& rb = o.AddBehaviour<Rigidbody2D>();
    o.AddBehaviour<CircleCollider2D>();
    rb.SetGravityScale(0);
    // Without drag the spin stays at 90 degrees per second, so 50 steps of 0.02 s turn it by 90
    // degrees and carry it 2 units.
    rb.SetAngularDrag(0);
    rb.SetVelocity({2, 0});
    rb.SetAngularVelocity(90);
    EXPECT_NEAR(rb.AngularVelocity(), 90.0f, 1e-3f);
    runtime.Run(50, 0.02f);
    EXPECT_NEAR(rb.Position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(rb.Rotation(), 90.0f, 0.5f);
    EXPECT_NEAR(o.Rotation().AngleZ(), 90.0f, 0.5f);

    rb.SetRotation(30);
    EXPECT_NEAR(rb.Rotation(), 30.0f, 1e-3f);
    EXPECT_NEAR(o.Rotation().AngleZ(), 30.0f, 1e-3f);
}

TEST_F(Physics2DTest, SwitchingTypeKeepsPlaceAndRotation) {
    Rigidbody2D& cash = Cash({1, 3}, 25);
    runtime.Run(10, 0.02f);
    Vec2 at = cash.Position();
    float angle = cash.Rotation();
    cash.SetBodyType(BodyType2D::Static);
    EXPECT_EQ(cash.BodyType(), BodyType2D::Static);
    EXPECT_EQ(cash.Position(), at);
    EXPECT_NEAR(cash.Rotation(), angle, 1e-4f);
    EXPECT_NEAR(cash.Rotation(), 25.0f, 0.5f);
    EXPECT_EQ(cash.Velocity(), (Vec2{0, 0}));
    runtime.Run(20, 0.02f);
    EXPECT_EQ(cash.Position(), at);  // static: it hangs where it was

    cash.SetBodyType(BodyType2D::Dynamic);
    EXPECT_EQ(cash.Position(), at);
    runtime.Run(20, 0.02f);
    // 0.4 s from rest is a drop of about 0.8, so 0.5 leaves room.
    EXPECT_LT(cash.Position().y, at.y - 0.5f);  // falls again
}

TEST_F(Physics2DTest, ObjectMovedByCodeMovesItsBodyAndStaticShapes) {
    Rigidbody2D& cash = Cash({0, 0});
    cash.SetGravityScale(0);
    cash.Object().SetPosition({4, 4, 0});
    // The body takes over the object's place by the next step; with gravity off nothing else moves
    // it.
    runtime.Run(1, 0.02f);
    EXPECT_NEAR(cash.Position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(cash.Position().y, 4.0f, 1e-5f);

    // A floor moved by code holds bodies at its new height.
    SceneObject& floor = scene.CreateObject("floor");
    floor.AddBehaviour<BoxCollider2D>().SetSize({6, 0.2f});
    floor.SetPosition({0, -5, 0});
    Rigidbody2D& falling = Cash({0, -3});
    runtime.Run(100, 0.02f);
    // Floor centre -5 plus half its height 0.1 plus half the box 0.1.
    EXPECT_NEAR(falling.Position().y, -4.8f, 0.02f);
}

TEST_F(Physics2DTest, DeactivatedBodyLeavesTheWorldAndComesBackInPlace) {
    Floor(-1);
    // Lower settles at -0.9 and upper one box height above it, at -0.7.
    Rigidbody2D& lower = Cash({0, -0.8f});
    Rigidbody2D& upper = Cash({0, 0});
    runtime.Run(60, 0.02f);
    EXPECT_NEAR(upper.Position().y, -0.7f, 0.05f);  // resting on the lower box
    lower.Object().SetActive(false);
    // Holds at once, with no step in between.
    EXPECT_EQ(PhysicsWorld2D::Of(scene).BodyCount(), 1);
    runtime.Run(60, 0.02f);
    EXPECT_NEAR(upper.Position().y, -0.9f, 0.05f);  // fell into the gap
    // upper now lies where lower was, so it has to go before lower comes back.
    DestroyImmediate(upper.Object());
    lower.Object().SetActive(true);
    EXPECT_EQ(PhysicsWorld2D::Of(scene).BodyCount(), 1);
    EXPECT_NEAR(lower.Position().y, -0.9f, 0.05f);
}

}  // namespace
