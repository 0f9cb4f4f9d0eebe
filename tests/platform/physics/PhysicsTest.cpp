/*
 * Steps the 3D world through the runtime and checks movement, contact and trigger callbacks,
 * spatial queries, layers and the split into one world per scene. Most tests build balls and boxes
 * with the fixture's helpers, run a number of 0.02 s frames and then look at positions and at the
 * calls that Recorders collected. Positions follow from centres and half sizes: a ball of radius
 * 0.25 on a box 0.5 high at the origin rests at 0.5. Queries answer for the objects as they stand
 * now, without a step in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

using namespace platform;

namespace {

// Writes every contact and trigger call it gets as "contact:<other>" / "trigger:<other>".
struct Recorder : Behaviour {
    // Null until a test sets it; until then the recorder writes nothing.
    std::vector<std::string>* log = nullptr;
    std::string prefix;
    void OnContactBegin(const Collision& c) override {
        if (log) log->push_back(prefix + "contact:" + c.object->Name());
    }
    void OnTriggerEntry(Collider& other) override {
        if (log) log->push_back(prefix + "trigger:" + other.Object().Name());
    }
};

// Each test gets a fresh Runtime and an empty call list. scene refers into runtime, so runtime has
// to be declared first. Recorders keep a plain pointer to calls, so they are for objects of this
// runtime only.
class PhysicsTest : public ::testing::Test {
protected:
    Runtime runtime;
    Scene& scene = runtime.MainScene();
    std::vector<std::string> calls;

    Rigidbody& Ball(const std::string& name, Vec3 at, float radius = 0.25f, SceneObject* parent = nullptr) {
        SceneObject& o = scene.CreateObject(name, parent);
        o.SetPosition(at);
        Rigidbody& rb = o.AddBehaviour<Rigidbody>();
        o.AddBehaviour<SphereCollider>().SetRadius(radius);
        return rb;
    }
    BoxCollider& Box(const std::string& name, Vec3 at, Vec3 size, bool trigger = false) {
        SceneObject& o = scene.CreateObject(name);
        o.SetPosition(at);
        BoxCollider& box = o.AddBehaviour<BoxCollider>();
        // Full edge lengths, centred on the object: a height of 0.5 puts the top 0.25 above its
        // position.
        box.SetSize(size);
        box.SetTrigger(trigger);
        return box;
    }
    Recorder& Record(SceneObject& o, const std::string& prefix = "") {
        Recorder& r = o.AddBehaviour<Recorder>();
        r.log = &calls;
        r.prefix = prefix;
        return r;
    }
    int Count(const std::string& entry) const { return static_cast<int>(std::count(calls.begin(), calls.end(), entry)); }
};

TEST_F(PhysicsTest, GravityOffFliesStraightAndGravityOnFalls) {
    Rigidbody& straight = Ball("straight", {0, 0, 0});
    straight.SetUseGravity(false);
    straight.SetVelocity({3, 0, 0});
    Rigidbody& falling = Ball("falling", {10, 0, 0});
    runtime.Run(50, 0.02f);  // one second
    EXPECT_NEAR(straight.Object().Position().x, 3.0f, 1e-3f);
    EXPECT_NEAR(straight.Object().Position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(straight.Velocity().x, 3.0f, 1e-4f);
    // Semi-implicit Euler at 50 Hz: close to g t² / 2 = 4.905 m.
    EXPECT_NEAR(falling.Object().Position().y, -4.905f, 0.15f);
    // 50 steps of 0.02 s times 9.81. The stepped position sums to about 5.003 m and not 4.905,
    // which the 0.15 above allows for.
    EXPECT_NEAR(falling.Velocity().y, -9.81f, 1e-3f);

    // Gravity switched on mid-flight bends the straight flyer down.
    straight.SetUseGravity(true);
    runtime.Run(10, 0.02f);
    // Ten steps add 0.2 s times 9.81, about 1.96, downwards.
    EXPECT_LT(straight.Velocity().y, -1.5f);
}

TEST_F(PhysicsTest, WorldGravityChangeReachesBodiesWithGravityOn) {
    Rigidbody& on = Ball("on", {0, 0, 0});
    Rigidbody& off = Ball("off", {5, 0, 0});
    off.SetUseGravity(false);
    runtime.Run(1, 0.02f);
    // Replaces the old gravity completely: y gets no further pull, and x gains 2 in the one second
    // that follows. No undo is needed, since a new runtime starts from the default.
    Physics::SetGravity({2, 0, 0});
    runtime.Run(50, 0.02f);
    EXPECT_NEAR(on.Velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(on.Velocity().y, -9.81f * 0.02f, 1e-4f);  // from the one step before the change
    EXPECT_EQ(off.Velocity(), Vec3{});
}

TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass) {
    struct Case {
        float mass;
        Vec3 impulse, expected;
    } cases[] = {{1, {10, 0, 0}, {10, 0, 0}}, {2, {4, -6, 0}, {2, -3, 0}}, {0.5f, {0, 1, 0}, {0, 2, 0}}};
    // No step runs in this loop, so the velocity must change inside AddImpulse itself. Second
    // case: (4, -6) over mass 2 gives (2, -3), and the repeat brings y to -6.
    for (auto& c : cases) {
        Rigidbody& rb = Ball("b", {0, 0, 0});
        rb.SetUseGravity(false);
        rb.SetMass(c.mass);
        rb.AddImpulse(c.impulse);
        EXPECT_NEAR(rb.Velocity().x, c.expected.x, 1e-5f) << c.mass;
        EXPECT_NEAR(rb.Velocity().y, c.expected.y, 1e-5f) << c.mass;
        rb.AddImpulse(c.impulse);  // impulses add up
        EXPECT_NEAR(rb.Velocity().y, 2 * c.expected.y, 1e-5f) << c.mass;
        DestroyImmediate(rb.Object());
    }
    // An impulse given before the body is active (a template being set up) counts as well.
    auto detached = SceneObject::CreateDetached("template");
    Rigidbody& t = detached->AddBehaviour<Rigidbody>();
    t.SetMass(4);
    t.AddImpulse({8, 0, 0});
    // 8 over mass 4 gives 2, though no scene holds the body yet.
    EXPECT_NEAR(t.Velocity().x, 2.0f, 1e-6f);
}

TEST_F(PhysicsTest, ContactBeginFiresOncePerTouchOnBothSides) {
    Rigidbody& ball = Ball("ball", {0, 1, 0});
    BoxCollider& floor = Box("floor", {0, 0, 0}, {10, 0.5f, 10});
    Record(ball.Object(), "ball:");
    Record(floor.Object(), "floor:");
    runtime.Run(150, 0.02f);  // falls, bounces a little and rests for seconds
    EXPECT_EQ(Count("ball:contact:floor"), 1);
    EXPECT_EQ(Count("floor:contact:ball"), 1);
    EXPECT_NEAR(ball.Object().Position().y, 0.5f, 0.05f);

    // Lifted away and dropped again: a new touch, a new call.
    ball.SetPosition({0, 2, 0});
    // Drops the speed left from before, so the second fall starts at rest. It needs about 0.55 s
    // for the 1.5 m down to the floor, well within the 2 s run.
    ball.SetVelocity({});
    runtime.Run(100, 0.02f);
    EXPECT_EQ(Count("ball:contact:floor"), 2);
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "ball:trigger:floor") == calls.end());
}

TEST_F(PhysicsTest, ContactReportsTheOtherBodyPointAndNormal) {
    struct Catch : Behaviour {
        Collision got;
        int n = 0;
        // Keeps the last report only, so n has to be 1 for got to be the first touch.
        void OnContactBegin(const Collision& c) override { got = c, ++n; }
    };
    Rigidbody& ball = Ball("ball", {0, 1, 0});
    Catch& onFloor = Box("floor", {0, 0, 0}, {4, 0.5f, 4}).Object().AddBehaviour<Catch>();
    runtime.Run(60, 0.02f);
    ASSERT_EQ(onFloor.n, 1);
    EXPECT_EQ(onFloor.got.rigidbody, &ball);
    EXPECT_EQ(onFloor.got.object, &ball.Object());
    EXPECT_EQ(onFloor.got.collider, ball.Object().GetBehaviour<Collider>());
    EXPECT_NEAR(onFloor.got.point.y, 0.25f, 0.05f);  // the ball's underside, on the floor's top
    EXPECT_NEAR(onFloor.got.normal.y, -1.0f, 1e-3f);  // from the ball towards the floor
}

TEST_F(PhysicsTest, TriggerEntryFiresOnceForBothAndDoesNotStopTheBall) {
    Rigidbody& ball = Ball("ball", {0, 2, 0});
    BoxCollider& gate = Box("gate", {0, 0, 0}, {4, 0.5f, 4}, true);
    BoxCollider& floor = Box("floor", {0, -3, 0}, {4, 0.5f, 4});
    Record(ball.Object(), "ball:");
    Record(gate.Object(), "gate:");
    Record(floor.Object(), "floor:");
    // 3 s are ample: the 4.5 m down to a rest at -2.5 take about 1 s.
    runtime.Run(150, 0.02f);
    EXPECT_EQ(Count("gate:trigger:ball"), 1);
    EXPECT_EQ(Count("ball:trigger:gate"), 1);
    EXPECT_EQ(Count("gate:contact:ball"), 0);
    // It passed the trigger and landed on the solid floor below, which is a contact only.
    EXPECT_LT(ball.Object().Position().y, -2.0f);
    EXPECT_EQ(Count("ball:contact:floor"), 1);
    EXPECT_EQ(Count("floor:trigger:ball"), 0);
}

TEST_F(PhysicsTest, ColliderSwitchedToTriggerAndBackLetsBallsThroughThenStopsThem) {
    BoxCollider& shelf = Box("shelf", {0, 0, 0}, {4, 0.5f, 4});
    Record(shelf.Object(), "shelf:");
    shelf.SetTrigger(true);
    Rigidbody& first = Ball("first", {0, 1, 0});
    // 0.8 s of fall is more than 3 m, which takes the ball right through before the shelf turns
    // solid again.
    runtime.Run(40, 0.02f);
    EXPECT_LT(first.Object().Position().y, -0.5f);
    EXPECT_EQ(Count("shelf:trigger:first"), 1);
    shelf.SetTrigger(false);
    Rigidbody& second = Ball("second", {1, 1, 0});
    runtime.Run(60, 0.02f);
    EXPECT_NEAR(second.Object().Position().y, 0.5f, 0.05f);
    EXPECT_EQ(Count("shelf:contact:second"), 1);
    EXPECT_EQ(Count("shelf:trigger:second"), 0);
}

TEST_F(PhysicsTest, TriggerOnAChildOfABodyRidesAlongAndReports) {
    Rigidbody& carrier = Ball("carrier", {0, 3, 0});
    carrier.SetUseGravity(false);
    carrier.SetVelocity({0, -2, 0});
    // The sensor has a collider but no body of its own, so it belongs to the carrier and moves
    // with it.
    SceneObject& sensor = scene.CreateObject("sensor", &carrier.Object());
    sensor.AddBehaviour<SphereCollider>().SetTrigger(true);
    Box("wall", {0, -1, 0}, {4, 0.2f, 4});
    Record(carrier.Object(), "carrier:");
    EXPECT_EQ(sensor.GetBehaviour<Collider>()->AttachedRigidbody(), &carrier);
    // At 2 units per second the ball has 3.65 to go from y 3 to the wall's top at -0.9, about 1.83
    // s; the run lasts 2 s, so a much shorter one would miss the contact.
    runtime.Run(100, 0.02f);
    // The body's own behaviours hear of its child's trigger entry as well as of its contact.
    EXPECT_EQ(Count("carrier:trigger:wall"), 1);
    EXPECT_EQ(Count("carrier:contact:wall"), 1);
}

TEST_F(PhysicsTest, OverlapSphereFiltersLayersAndRespectsTheBuffer) {
    int bumper = Layers::Index("Bumper");
    int rangeLine = Layers::Index("RangeLine");
    // Places a 0.2 cube on the x axis; its distance from the origin decides the order of the hits.
    auto place = [&](const std::string& name, float x, int layer, bool trigger) {
        BoxCollider& b = Box(name, {x, 0, 0}, {0.2f, 0.2f, 0.2f}, trigger);
        b.Object().SetLayer(layer);
        return &b;
    };
    Collider* near = place("near", 0.1f, bumper, false);
    Collider* mid = place("mid", 0.4f, rangeLine, true);
    Collider* far = place("far", -0.7f, bumper, false);
    // Closest of all, but on layer 0, which the mask leaves out.
    place("otherLayer", 0.0f, 0, false);
    unsigned mask = Layers::Mask({"Bumper", "RangeLine"});

    // A non-null filler, so that a slot overwritten with null would show up as well.
    Collider* sentinel = far;
    Collider* buf[4] = {sentinel, sentinel, sentinel, sentinel};
    int n = Physics::OverlapSphere({0, 0, 0}, 1.0f, buf, 4, mask);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(buf[0], near);  // nearest first
    EXPECT_EQ(buf[1], mid);
    EXPECT_EQ(buf[2], far);
    EXPECT_EQ(buf[3], sentinel);  // untouched past the hits

    // One slot more than the size passed in: the third must stay untouched, and the nearest hit
    // still comes first.
    Collider* two[3] = {nullptr, nullptr, sentinel};
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, two, 2, mask), 2);
    EXPECT_EQ(two[0], near);
    EXPECT_EQ(two[2], sentinel);

    Collider* solid[4] = {};
    // The last argument leaves triggers out, so mid drops away and far moves up to second place.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, solid, 4, mask, false), 2);
    EXPECT_EQ(solid[1], far);

    Collider* none[2] = {};
    EXPECT_EQ(Physics::OverlapSphere({5, 5, 0}, 1.0f, none, 2, mask), 0);
    // A buffer size of 0 is allowed and yields 0, though colliders are in reach.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, none, 0, mask), 0);
}

TEST_F(PhysicsTest, ColliderMovedByCodeIsFoundAndHitAtItsNewPlace) {
    BoxCollider& shelf = Box("shelf", {0, 0, 0}, {1, 0.2f, 1});
    Collider* buf[2] = {};
    ASSERT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.3f, buf, 2, ~0u), 1);
    shelf.Object().SetPosition({5, 0, 0});
    // No frame has run since the move, so the query itself has to pick up the new place.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.3f, buf, 2, ~0u), 0);
    EXPECT_EQ(Physics::OverlapSphere({5, 0, 0}, 0.3f, buf, 2, ~0u), 1);

    Rigidbody& ball = Ball("ball", {5, 1, 0});
    runtime.Run(60, 0.02f);
    EXPECT_NEAR(ball.Object().Position().y, 0.35f, 0.05f);  // resting on the moved shelf

    // A scale change is taken over too.
    shelf.Object().SetLocalScale({4, 1, 1});
    // Four times as wide, the shelf reaches from 3 to 7; at its old width it ended at 5.5, and
    // this sphere begins at 6.5.
    EXPECT_EQ(Physics::OverlapSphere({6.8f, 0, 0}, 0.3f, buf, 2, ~0u), 1);

    // Moved with its parent, twice with nothing read in between, then once more: each time the
    // world finds it where it is now.
    SceneObject& rack = runtime.MainScene().CreateObject("rack");
    shelf.Object().SetParent(&rack);
    rack.SetPosition({0, 3, 0});
    rack.SetPosition({-5, 3, 0});
    // The shelf kept its world x of 5 when it got its parent, so it now sits at x 0 and spans -2
    // to 2. The query at 1.8 therefore hits its right end only if the scale is kept too.
    EXPECT_EQ(Physics::OverlapSphere({1.8f, 3, 0}, 0.3f, buf, 2, ~0u), 1);
    EXPECT_EQ(Physics::OverlapSphere({6.8f, 0, 0}, 0.3f, buf, 2, ~0u), 0);
    rack.SetPosition({-5, 6, 0});
    EXPECT_EQ(Physics::OverlapSphere({1.8f, 6, 0}, 0.3f, buf, 2, ~0u), 1);
    EXPECT_EQ(Physics::OverlapSphere({1.8f, 3, 0}, 0.3f, buf, 2, ~0u), 0);
}

TEST_F(PhysicsTest, DeactivatedObjectsNeitherCollideNorCallBack) {
    Rigidbody& ball = Ball("ball", {0, 1, 0});
    BoxCollider& floor = Box("floor", {0, 0, 0}, {4, 0.5f, 4});
    Record(ball.Object(), "ball:");
    floor.Object().SetActive(false);
    runtime.Run(30, 0.02f);
    EXPECT_LT(ball.Object().Position().y, -0.5f);  // fell through
    EXPECT_TRUE(calls.empty());

    // Back on: the floor holds a new ball again.
    floor.Object().SetActive(true);
    Rigidbody& second = Ball("second", {1, 1, 0});
    runtime.Run(60, 0.02f);
    EXPECT_NEAR(second.Object().Position().y, 0.5f, 0.05f);

    // A disabled collider is gone from queries; its body keeps flying untouched.
    Collider* buf[2] = {};
    second.Object().GetBehaviour<Collider>()->SetEnabled(false);
    // The sphere reaches down to 0.4 and the floor ends at 0.25, so only the ball itself could be
    // hit here.
    EXPECT_EQ(Physics::OverlapSphere({1, 0.5f, 0}, 0.1f, buf, 2, ~0u), 0);
}

TEST_F(PhysicsTest, CallbackThatDeactivatesAnObjectStopsItsOtherCallbacks) {
    // The ball touches two boxes in the same step; the first callback switches the ball off.
    struct Off : Behaviour {
        int calls = 0;
        void OnContactBegin(const Collision&) override {
            ++calls;
            // Takes effect while callbacks are being handed out: the ball's second contact and the
            // boxes' calls about the ball are then dropped.
            Object().SetActive(false);
        }
    };
    Rigidbody& ball = Ball("ball", {0, 0.6f, 0});
    Off& off = ball.Object().AddBehaviour<Off>();
    // The boxes leave a gap of 0.1 around x 0, narrower than the ball. It falls in the middle, so
    // it reaches both edges in one step.
    BoxCollider& left = Box("left", {-0.3f, 0, 0}, {0.5f, 0.5f, 1});
    BoxCollider& right = Box("right", {0.3f, 0, 0}, {0.5f, 0.5f, 1});
    Record(left.Object(), "left:");
    Record(right.Object(), "right:");
    runtime.Run(30, 0.02f);
    EXPECT_EQ(off.calls, 1);
    EXPECT_EQ(Count("left:contact:ball") + Count("right:contact:ball"), 0);
    EXPECT_EQ(PhysicsWorld::Of(scene).BodyCount(), 0);
}

TEST_F(PhysicsTest, LayerMatrixLetsBallsPassThroughEachOther) {
    int ballLayer = Layers::Index("Ball");
    // Switches off only the layer against itself; against layer 0, where the floor is, it still
    // collides.
    Physics::SetLayerCollision(ballLayer, ballLayer, false);
    EXPECT_FALSE(Physics::LayersCollide(ballLayer, ballLayer));
    EXPECT_TRUE(Physics::LayersCollide(ballLayer, 0));
    Rigidbody& lower = Ball("lower", {0, 1, 0});
    Rigidbody& upper = Ball("upper", {0, 2, 0});
    lower.Object().SetLayer(ballLayer);
    upper.Object().SetLayer(ballLayer);
    Box("floor", {0, 0, 0}, {4, 0.5f, 4});
    Record(upper.Object(), "upper:");
    runtime.Run(150, 0.02f);
    // Both rest on the floor, inside each other, and never met.
    EXPECT_NEAR(lower.Object().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(upper.Object().Position().y, 0.5f, 0.05f);
    EXPECT_EQ(Count("upper:contact:lower"), 0);
    EXPECT_EQ(Count("upper:contact:floor"), 1);
}

TEST_F(PhysicsTest, ChildCollidersBelongToTheNearestBodyAbove) {
    SceneObject& root = scene.CreateObject("root");
    root.SetPosition({0, 3, 0});
    Rigidbody& body = root.AddBehaviour<Rigidbody>();
    body.SetFreezeZ(true);
    SceneObject& arm = scene.CreateObject("arm", &root);
    arm.SetLocalPosition({0, -1, 0});
    BoxCollider& armBox = arm.AddBehaviour<BoxCollider>();
    armBox.SetSize({0.5f, 0.5f, 0.5f});
    SceneObject& rider = scene.CreateObject("rider", &arm);
    rider.SetLocalPosition({4, 0, 0});
    Rigidbody& riderBody = rider.AddBehaviour<Rigidbody>();
    SphereCollider& riderBall = rider.AddBehaviour<SphereCollider>();
    EXPECT_EQ(armBox.AttachedRigidbody(), &body);
    // rider hangs below the arm but has a body itself, so the search for a body starts at the
    // collider's own object.
    EXPECT_EQ(riderBall.AttachedRigidbody(), &riderBody);
    Box("floor", {0, 0, 0}, {10, 0.5f, 10});
    runtime.Run(100, 0.02f);
    // The arm's box holds the body up: the root rests its arm's length plus a half box above the floor.
    EXPECT_NEAR(root.Position().y, 1.5f, 0.06f);
    // A part moved by code within its body is found at its new place.
    Collider* buf[3] = {};
    arm.SetLocalPosition({0, 1, 0});
    EXPECT_EQ(Physics::OverlapSphere(root.Position() + Vec3{0, 1, 0}, 0.1f, buf, 3, ~0u), 1);
    // Empty now: with the root resting at 1.5 the sphere goes down to 0.4, just above the floor's
    // top at 0.25.
    EXPECT_EQ(Physics::OverlapSphere(root.Position() - Vec3{0, 1, 0}, 0.1f, buf, 3, ~0u), 0);
    // Without its body the collider is static where it stands.
    root.GetBehaviour<Rigidbody>()->SetEnabled(false);
    EXPECT_EQ(armBox.AttachedRigidbody(), nullptr);
    EXPECT_GE(Physics::OverlapSphere(arm.Position(), 0.1f, buf, 3, ~0u), 1);
}

TEST_F(PhysicsTest, PreviewSceneStepsOnlyWhenTold) {
    Scene& preview = runtime.CreateScene("PhsyicsSimulationScene");
    // Keeps runtime.Run from stepping this scene; only Physics::Simulate does.
    preview.SetAutoSimulate(false);
    Rigidbody& mainBall = Ball("main", {0, 0, 0});
    SceneObject& probeObject = preview.CreateObject("probe");
    probeObject.SetPosition({10, 0, 0});
    Rigidbody& probe = probeObject.AddBehaviour<Rigidbody>();
    probeObject.AddBehaviour<SphereCollider>();

    runtime.Run(10, 0.02f);
    EXPECT_LT(mainBall.Object().Position().y, -0.05f);
    EXPECT_EQ(probeObject.Position(), (Vec3{10, 0, 0}));

    Vec3 mainAt = mainBall.Object().Position();
    // Run now leaves the main world alone too, while explicit Simulate calls still step the
    // preview.
    runtime.SetAutoSimulation(false);
    for (int i = 0; i < 10; ++i) Physics::Simulate(preview, 0.02f);
    runtime.Run(5, 0.02f);
    EXPECT_EQ(mainBall.Object().Position(), mainAt);
    EXPECT_LT(probe.Object().Position().y, -0.05f);
    runtime.SetAutoSimulation(true);
    runtime.Run(1, 0.02f);
    EXPECT_LT(mainBall.Object().Position().y, mainAt.y);

    // Each world holds its own colliders only.
    Collider* buf[2] = {};
    // The last argument picks the world to ask: the preview doesn't know the main ball.
    EXPECT_EQ(Physics::OverlapSphere(mainBall.Object().Position(), 0.1f, buf, 2, ~0u, true, &preview), 0);
}

TEST_F(PhysicsTest, ObjectMovedIntoAnotherSceneTakesItsBodyAlong) {
    Scene& preview = runtime.CreateScene("preview");
    preview.SetAutoSimulate(false);
    Rigidbody& ball = Ball("ball", {0, 5, 0});
    ball.SetUseGravity(false);
    preview.MoveHere(ball.Object());
    ball.AddImpulse({1, 0, 0});
    Physics::Simulate(preview, 0.5f);  // the preview takes it over before the main world steps again
    // Impulse 1 at the default mass gives speed 1, times 0.5 s.
    EXPECT_NEAR(ball.Object().Position().x, 0.5f, 1e-4f);
    runtime.Run(5, 0.02f);
    EXPECT_NEAR(ball.Object().Position().x, 0.5f, 1e-4f);  // the main world no longer steps it
    EXPECT_EQ(PhysicsWorld::Of(scene).BodyCount(), 0);
    EXPECT_EQ(PhysicsWorld::Of(preview).BodyCount(), 1);
}

TEST_F(PhysicsTest, BodyKeptAcrossASceneChangeGoesOnSimulating) {
    Rigidbody& kept = Ball("kept", {0, 0, 0});
    kept.SetUseGravity(false);
    kept.SetVelocity({1, 0, 0});
    Ball("dropped", {3, 0, 0});
    // Must precede the reload, which drops the other ball with the old scene.
    runtime.KeepAcrossSceneChanges(kept.Object());
    runtime.ReloadMainScene("Next");  // the old world goes before any step saw the move
    runtime.Run(50, 0.02f);
    // The frame of the change has no world to step the body in; every later one does.
    EXPECT_NEAR(kept.Object().Position().x, 0.98f, 1e-3f);
    EXPECT_EQ(PhysicsWorld::Of(runtime.PersistentScene()).BodyCount(), 1);
    EXPECT_EQ(PhysicsWorld::Of(runtime.MainScene()).BodyCount(), 0);
}

TEST_F(PhysicsTest, RaycastFindsTheFrontColliderAndSkipsTriggersUnlessAsked) {
    Box("front", {0, 0, 2}, {1, 1, 0.2f}, true);
    BoxCollider& middle = Box("middle", {0, 0, 4}, {1, 1, 0.2f});
    Box("back", {0, 0, 6}, {1, 1, 0.2f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &middle);
    // From z -10 to the near face at 4 - 0.1 = 3.9.
    EXPECT_NEAR(hit.distance, 13.9f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    // 1e6 is the reach and ~0u the layer mask; the final true lets triggers count, so the nearer
    // front wins.
    ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit, 1e6f, ~0u, true));
    EXPECT_EQ(hit.collider->Object().Name(), "front");
    RaycastHit miss;
    EXPECT_FALSE(Physics::Raycast({3, 0, -10}, {0, 0, 1}, miss));
    EXPECT_EQ(miss.collider, nullptr);
    // Reaches only to z -5, short of all the boxes.
    EXPECT_FALSE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, miss, 5.0f));
}

TEST_F(PhysicsTest, ScreenRayOfTheMainCameraFindsTheColliderUnderThePoint) {
    EXPECT_EQ(Physics::RaycastScreen({270, 480}), nullptr);  // no camera yet
    runtime.Inputs().SetScreenSize(540, 960);
    SceneObject& eye = scene.CreateObject("camera");
    eye.SetPosition({0, 0, -10});
    eye.SetTag("MainCamera");
    // Size 8 is half the height shown: 960 pixels over 16 units.
    eye.AddBehaviour<Camera>().SetOrthographicSize(8);  // 60 pixels per unit
    BoxCollider& left = Box("left", {-2, 0, 0}, {1, 1, 1});
    BoxCollider& right = Box("right", {2, 0, 0}, {1, 1, 1});
    EXPECT_EQ(Physics::RaycastScreen({270 - 120, 480}), &left);
    // 20 pixels off in y are a third of a unit, still inside the half size of 0.5.
    EXPECT_EQ(Physics::RaycastScreen({270 + 120, 480 + 20}), &right);
    EXPECT_EQ(Physics::RaycastScreen({270, 480}), nullptr);
    EXPECT_EQ(Physics::RaycastScreen({270 + 120, 480}, Layers::Mask({"Bumper"})), nullptr);
}

// Each run owns its runtime, so this test stands outside the fixture: one runtime at a time.
TEST(PhysicsRunTest, SameSetUpGivesTheSameRunAndCallbackOrder) {
    // Builds, runs and discards a whole runtime, returning the callbacks in the order they came,
    // followed by the final positions. Nothing may carry over, or the second run could differ.
    auto run = [] {
        Runtime rt;
        std::vector<std::string> log;
        Scene& s = rt.MainScene();
        for (int i = 0; i < 6; ++i) {
            SceneObject& o = s.CreateObject("ball" + std::to_string(i));
            // Neighbours are 0.6 apart in x with a diameter of 0.5, so none overlap at the start,
            // and the rising heights spread out the landings.
            o.SetPosition({-1.5f + 0.6f * static_cast<float>(i), 1.0f + 0.3f * static_cast<float>(i), 0});
            o.AddBehaviour<Rigidbody>();
            o.AddBehaviour<SphereCollider>().SetRadius(0.25f);
            Recorder& r = o.AddBehaviour<Recorder>();
            r.log = &log;
            r.prefix = o.Name() + ":";
        }
        SceneObject& floor = s.CreateObject("floor");
        // On the 10 degree tilt the balls don't simply stay where they land, so small differences
        // between runs can show in the final positions.
        floor.SetRotation(Quat::Euler(0, 0, 10));
        floor.AddBehaviour<BoxCollider>().SetSize({10, 0.5f, 10});
        rt.Run(120, 0.02f);
        for (auto& r : s.Roots()) {
            Vec3 p = r->Position();
            log.push_back(r->Name() + std::to_string(p.x) + "," + std::to_string(p.y));
        }
        return log;
    };
    std::vector<std::string> first = run();
    // Six entries are the final positions, so more than 7 proves that callbacks were logged as
    // well.
    EXPECT_GT(first.size(), 7u);
    EXPECT_EQ(first, run());
}

}  // namespace
