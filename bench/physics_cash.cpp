// Cost of one 2D step of the cash pile: 300 boxes falling and settling on a floor between two
// walls (the first 30 s, when nearly every box is awake), and the same pile once its settled
// boxes have been made static, as the game does.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace platform;

namespace {

constexpr float kStep = 0.02f;
constexpr int kBoxes = 300;
// At 0.02 s a step this is 30 s of simulated time; it is both the iteration count of the settling
// runs and the untimed lead-in of the frozen one.
constexpr int kSettlingSteps = 1500;

struct Pile {
    Runtime runtime;
    std::vector<Rigidbody2D*> boxes;
    PhysicsWorld2D* world = nullptr;
    Pile() {
        Scene& scene = runtime.MainScene();
        SceneObject& floor = scene.CreateObject("floor");
        floor.SetPosition({0, -4, 0});
        floor.AddBehaviour<EdgeCollider2D>().SetPoints({-4.5f, 0, 4.5f, 0});
        for (float x : {-4.5f, 4.5f}) {
            SceneObject& wall = scene.CreateObject("wall");
            wall.SetPosition({x, 0, 0});
            wall.AddBehaviour<BoxCollider2D>().SetSize({0.2f, 10});
        }
        for (int i = 0; i < kBoxes; ++i) {
            SceneObject& o = scene.CreateObject("cash");
            // Rows of 16, each box nudged right by 0, 0.05 or 0.1, so none starts squarely above
            // the one below: box 17 is in column 1 of row 1, at x = -4 + 0.5 + 0.1 = -3.4 and y =
            // -1.65.
            o.SetPosition({-4.0f + 0.5f * static_cast<float>(i % 16) + 0.05f * static_cast<float>(i % 3),
                           -2.0f + 0.35f * static_cast<float>(i / 16), 0});
            Rigidbody2D& rb = o.AddBehaviour<Rigidbody2D>();
            // Spins run from -60 to 60 in steps of 20, in degrees; the raw version converts the
            // same figures to radians for Box2D.
            rb.SetAngularVelocity(static_cast<float>(i % 7) * 20.0f - 60.0f);
            o.AddBehaviour<BoxCollider2D>().SetSize({0.45f, 0.22f});
            boxes.push_back(&rb);
        }
        world = &PhysicsWorld2D::Of(scene);
    }
};

void BM_CashPileSettling(benchmark::State& state) {
    Pile pile;
    for (auto _ : state) pile.world->Step(kStep);
}

void BM_CashPileFrozen(benchmark::State& state) {
    Pile pile;
    // These steps run before the timed loop, so only the stepping of the pile made static below is
    // measured.
    for (int s = 0; s < kSettlingSteps; ++s) pile.world->Step(kStep);
    for (Rigidbody2D* rb : pile.boxes) rb->SetBodyType(BodyType2D::Static);
    for (auto _ : state) pile.world->Step(kStep);
}

// The same pile in Box2D driven directly, for comparison.
void BM_CashPileSettlingRaw(benchmark::State& state) {
    b2World world(b2Vec2(0, -9.81f));
    b2BodyDef fixed;
    b2Body* ground = world.CreateBody(&fixed);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(-4.5f, -4), b2Vec2(4.5f, -4));
    ground->CreateFixture(&edge, 0);
    for (float x : {-4.5f, 4.5f}) {
        b2PolygonShape wall;
        // Box2D takes half extents, so 0.1 by 5 is the same 0.2 by 10 wall that Pile builds.
        wall.SetAsBox(0.1f, 5, b2Vec2(x, 0), 0);
        ground->CreateFixture(&wall, 0);
    }
    b2PolygonShape box;
    box.SetAsBox(0.225f, 0.11f);
    for (int i = 0; i < kBoxes; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // Start positions repeat the formula in Pile; change both together, or the two settling
        // runs no longer compare the same pile.
        def.position.Set(-4.0f + 0.5f * static_cast<float>(i % 16) + 0.05f * static_cast<float>(i % 3),
                         -2.0f + 0.35f * static_cast<float>(i / 16));
        def.angularVelocity = (static_cast<float>(i % 7) * 20.0f - 60.0f) * 3.14159265f / 180.0f;
        def.angularDamping = 0.05f;
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = 1;
        fd.friction = 0.4f;
        world.CreateBody(&def)->CreateFixture(&fd);
    }
    for (auto _ : state) world.Step(kStep, 8, 3);
}

}  // namespace

// The pile changes with each step, so the average depends on how many are run; a fixed count makes
// both settling runs cover the same stretch.
BENCHMARK(BM_CashPileSettlingRaw)->Unit(benchmark::kMillisecond)->Iterations(kSettlingSteps);
BENCHMARK(BM_CashPileSettling)->Unit(benchmark::kMillisecond)->Iterations(kSettlingSteps);
BENCHMARK(BM_CashPileFrozen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
