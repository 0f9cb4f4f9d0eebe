// Cost of one fixed step of a field-like scene: N balls with gravity and a capped speed fall
// between two walls through 60 static round bumpers into a goal trigger that sends them back to the
// top, so N stays constant; balls never collide with each other. The same bodies are stepped by
// our physics layer (a whole runtime frame of one step) and by Bullet driven directly with the
// same group/mask filter, with each of two broadphases.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "ThreadInstructions.h"

using namespace platform;

namespace {

constexpr float kStep = 0.02f;
// The sizes of the game's ball and bumper templates.
constexpr float kBallRadius = 0.22f;
constexpr float kBumperRadius = 0.42f;
constexpr float kMaxSpeed = 10;
constexpr float kHalfWidth = 4.5f;
constexpr float kTop = 7.5f;
constexpr float kGoalY = -8.5f;
constexpr int kWarmUpSteps = 150;

struct Spot {
    float x, y;
};

// Bumpers in 10 staggered rows of 6, between y = -6 and y = 6.
std::vector<Spot> BumperSpots() {
    std::vector<Spot> spots;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 6; ++col)
            spots.push_back({-3.75f + 1.5f * static_cast<float>(col) + (row % 2 ? 0.75f : 0.0f),
                             6.0f - 1.333f * static_cast<float>(row)});
    return spots;
}

// Where ball i enters at the top, and with what velocity.
struct Entry {
    Spot at;
    Vec3 velocity;
};
Entry Drop(std::mt19937& rng) {
    std::uniform_real_distribution<float> x(-kHalfWidth + 0.5f, kHalfWidth - 0.5f), y(kTop - 1, kTop), vx(-2, 2);
    return {{x(rng), y(rng)}, {vx(rng), -2, 0}};
}

// ---- our layer ----------------------------------------------------------------------------

// Caps the speed every physics step, as the game's balls do.
struct SpeedCap : Behaviour {
    Rigidbody* body = nullptr;
    void OnCreate() override { body = Object().GetBehaviour<Rigidbody>(); }
    void OnPhysicsStep() override {
        Vec3 v = body->Velocity();
        float len = v.Length();
        if (len > kMaxSpeed) body->SetVelocity(v * (kMaxSpeed / len));
    }
};

// Sends every ball that enters it back to the top.
struct Recycler : Behaviour {
    std::mt19937 rng{7};
    void OnTriggerEntry(Collider& other) override {
        Rigidbody* rb = other.AttachedRigidbody();
        if (!rb) return;
        Entry e = Drop(rng);
        rb->SetPosition({e.at.x, e.at.y, 0});
        rb->SetVelocity(e.velocity);
    }
};

struct OurField {
    Runtime runtime;
    explicit OurField(int n) {
        Scene& scene = runtime.MainScene();
        runtime.SetFixedDeltaTime(kStep);
        int ballLayer = Layers::Index("Ball");
        Physics::SetLayerCollision(ballLayer, ballLayer, false);
        auto wall = [&](float x) {
            SceneObject& o = scene.CreateObject("wall");
            o.SetPosition({x, 0, 0});
            o.AddBehaviour<BoxCollider>().SetSize({0.5f, 20, 2});
        };
        wall(-kHalfWidth - 0.25f);
        wall(kHalfWidth + 0.25f);
        for (Spot s : BumperSpots()) {
            SceneObject& o = scene.CreateObject("bumper");
            o.SetPosition({s.x, s.y, 0});
            SphereCollider& c = o.AddBehaviour<SphereCollider>();
            c.SetRadius(kBumperRadius);
            c.SetMaterial({0.45f, 0.05f});
        }
        SceneObject& goal = scene.CreateObject("goal");
        goal.SetPosition({0, kGoalY, 0});
        goal.AddBehaviour<BoxCollider>().SetSize({2 * kHalfWidth, 0.5f, 2});
        goal.GetBehaviour<BoxCollider>()->SetTrigger(true);
        goal.AddBehaviour<Recycler>();
        SceneObject& root = scene.CreateObject("balls");
        std::mt19937 rng(1);
        for (int i = 0; i < n; ++i) {
            Entry e = Drop(rng);
            SceneObject& o = scene.CreateObject("ball", &root);
            o.SetLayer(ballLayer);
            o.SetPosition({e.at.x, e.at.y - 16.0f * static_cast<float>(i % 8) / 8.0f, 0});
            Rigidbody& rb = o.AddBehaviour<Rigidbody>();
            rb.SetFreezeZ(true);
            o.AddBehaviour<SphereCollider>().SetRadius(kBallRadius);
            o.GetBehaviour<SphereCollider>()->SetMaterial({0.35f, 0.1f});
            o.AddBehaviour<SpeedCap>();
            rb.SetVelocity(e.velocity);
        }
        runtime.Run(kWarmUpSteps, kStep);
    }
};

void BM_FieldOurs(benchmark::State& state) {
    OurField field(static_cast<int>(state.range(0)));
    double contacts = 0, pairs = 0;
    ThreadInstructions counter;
    uint64_t instructions = 0;
    for (auto _ : state) {
        uint64_t before = counter.Read();
        field.runtime.Frame(kStep);
        instructions += counter.Read() - before;
        contacts += PhysicsWorld::Of(field.runtime.MainScene()).ContactPairCount();
        pairs += PhysicsWorld::Of(field.runtime.MainScene()).BroadphasePairCount();
    }
    if (counter.Available()) state.counters["instructions"] = static_cast<double>(instructions) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Pairs in contact per ball and step: constant in N when balls never meet each other.
    state.counters["contacts_per_ball"] = contacts / static_cast<double>(state.iterations() * state.range(0));
    state.counters["pairs_per_ball"] = pairs / static_cast<double>(state.iterations() * state.range(0));
}

// ---- raw Bullet ---------------------------------------------------------------------------

constexpr int kBallGroup = 1 << 1;
constexpr int kFixedGroup = 1 << 0;

struct RawField {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<btBroadphaseInterface> broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btSphereShape ballShape{kBallRadius};
    btBoxShape wallShape{btVector3(0.25f, 10, 1)};
    btBoxShape goalShape{btVector3(kHalfWidth, 0.25f, 1)};
    btSphereShape bumperShape{kBumperRadius};
    std::vector<std::unique_ptr<btCollisionObject>> fixed;
    std::vector<std::unique_ptr<btRigidBody>> balls;
    btCollisionObject* goal = nullptr;
    std::mt19937 rng{7};

    RawField(int n, bool sweep) {
        if (sweep) broadphase = std::make_unique<btAxisSweep3>(btVector3(-20, -20, -5), btVector3(20, 20, 5));
        else broadphase = std::make_unique<btDbvtBroadphase>();
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, broadphase.get(), &solver, &config);
        world->setGravity(btVector3(0, -9.81f, 0));
        auto addFixed = [&](btCollisionShape* shape, float x, float y, bool trigger) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, y, 0)));
            if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // Bullet multiplies the two surfaces: these give the same bounce and grip as our averages.
            o->setRestitution(0.4f / 0.35f);
            o->setFriction(0.075f / 0.1f);
            world->addCollisionObject(o.get(), kFixedGroup, kBallGroup);
            fixed.push_back(std::move(o));
            return fixed.back().get();
        };
        addFixed(&wallShape, -kHalfWidth - 0.25f, 0, false);
        addFixed(&wallShape, kHalfWidth + 0.25f, 0, false);
        for (Spot s : BumperSpots()) addFixed(&bumperShape, s.x, s.y, false);
        goal = addFixed(&goalShape, 0, kGoalY, true);
        btVector3 inertia;
        ballShape.calculateLocalInertia(1, inertia);
        std::mt19937 drops(1);
        for (int i = 0; i < n; ++i) {
            Entry e = Drop(drops);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &ballShape, inertia);
            auto b = std::make_unique<btRigidBody>(info);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                             btVector3(e.at.x, e.at.y - 16.0f * static_cast<float>(i % 8) / 8.0f, 0)));
            b->setLinearFactor(btVector3(1, 1, 0));
            b->setAngularFactor(btVector3(0, 0, 1));
            b->setLinearVelocity(btVector3(e.velocity.x, e.velocity.y, 0));
            b->setRestitution(0.35f);
            b->setFriction(0.1f);
            world->addRigidBody(b.get(), kBallGroup, kFixedGroup);
            balls.push_back(std::move(b));
        }
        for (int i = 0; i < kWarmUpSteps; ++i) Step();
    }

    void Step() {
        for (auto& b : balls) {
            btVector3 v = b->getLinearVelocity();
            btScalar len = v.length();
            if (len > kMaxSpeed) b->setLinearVelocity(v * (kMaxSpeed / len));
        }
        world->stepSimulation(kStep, 0, kStep);
        int m = dispatcher.getNumManifolds();
        std::vector<btRigidBody*> entered;
        for (int i = 0; i < m; ++i) {
            btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other = pm->getBody0() == goal ? pm->getBody1() : pm->getBody1() == goal ? pm->getBody0() : nullptr;
            if (!other) continue;
            for (int j = 0; j < pm->getNumContacts(); ++j)
                if (pm->getContactPoint(j).getDistance() <= 0) {
                    entered.push_back(const_cast<btRigidBody*>(btRigidBody::upcast(other)));
                    break;
                }
        }
        for (btRigidBody* b : entered) {
            Entry e = Drop(rng);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(e.at.x, e.at.y, 0)));
            b->setLinearVelocity(btVector3(e.velocity.x, e.velocity.y, 0));
            b->activate(true);
        }
    }

    ~RawField() {
        for (auto& b : balls) world->removeRigidBody(b.get());
        for (auto& o : fixed) world->removeCollisionObject(o.get());
    }
};

void BM_FieldRaw(benchmark::State& state) {
    RawField field(static_cast<int>(state.range(0)), false);
    ThreadInstructions counter;
    uint64_t instructions = 0;
    for (auto _ : state) {
        uint64_t before = counter.Read();
        field.Step();
        instructions += counter.Read() - before;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Instructions per step, to set beside game_frame's BM_GamePhysicsStep at the same N.
    if (counter.Available()) state.counters["instructions"] = static_cast<double>(instructions) / static_cast<double>(state.iterations());
}

void BM_FieldRawAxisSweep(benchmark::State& state) {
    RawField field(static_cast<int>(state.range(0)), true);
    for (auto _ : state) field.Step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Every size steps the same stretch of simulated time (6 s after the warm-up), so the balls are
// spread through the field alike at each N and the counters compare across sizes.
constexpr int kMeasuredSteps = 300;
BENCHMARK(BM_FieldOurs)->Arg(250)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldRaw)->Arg(250)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldRawAxisSweep)
    ->Arg(250)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(kMeasuredSteps)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
