// Frame cost of the cash pile: 250 bodies on the floor, once frozen by the settle checks and
// once right after a purchase woke them all.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/field/Ball.h"
#include "game/field/Level.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/FieldSetter.h"

namespace {

using namespace platform;

// Builds the same pile for both cases; awake decides whether the bodies are woken before the loop
// and kept moving between frames.
void Pile(benchmark::State& state, bool awake) {
    Runtime runtime;
    Scene& scene = runtime.MainScene();
    constexpr int kBodies = 250;
    constexpr float kFrame = 1.0f / 60.0f;

    SceneObject& floor = scene.CreateObject("Floor");
    floor.SetPosition({0, -7, 0});
    floor.SetLocalScale({9, 1, 1});
    floor.AddBehaviour<BoxCollider2D>();
    // The walls are centred at x = -4.5 and 4.5, outside the span of -3.5 to 3.5 over which the
    // cash is dropped.
    for (float side : {-1.0f, 1.0f}) {
        SceneObject& w = scene.CreateObject("Side");
        w.SetPosition({side * 4.5f, 0, 0});
        w.SetLocalScale({1, 16, 1});
        w.AddBehaviour<BoxCollider2D>();
    }
    auto cash = SceneObject::CreateDetached("Cash");
    cash->Attach(std::make_unique<Rigidbody2D>(), false);
    cash->SetLocalScale({0.4f, 0.2f, 1});
    cash->Attach(std::make_unique<BoxCollider2D>(), false);

    SceneObject& levelObject = scene.CreateObject("Level");
    // Inactive while it is built, so the level starts only once its cash template and cash root
    // are set.
    levelObject.SetActive(false);
    SceneObject& cashRoot = scene.CreateObject("CashRoot", &levelObject);
    auto& level = levelObject.AddBehaviour<Level>();
    testsupport::FieldSetter().Ref("_cashPrefab", cash->GetBehaviour<Rigidbody2D>()).Ref("_cashRoot", &cashRoot).Require(level);
    levelObject.SetActive(true);

    SceneObject& ballObject = scene.CreateObject("Ball");
    ballObject.AddBehaviour<Rigidbody>();
    ballObject.AddBehaviour<SphereCollider>();
    auto& ball = ballObject.AddBehaviour<Ball>();
    for (int i = 0; i < kBodies; ++i) {
        // A single ball is moved about to mark where the next body appears, in rows of 20: i = 45
        // is column 5, row 2, so x is about -1.66 and y = 2.6. A frame runs after each body, so
        // earlier ones have begun to fall before the next arrives.
        ballObject.SetPosition({-3.5f + 7.0f * static_cast<float>(i % 20) / 19.0f, 2.0f + 0.3f * static_cast<float>(i / 20), 0});
        level.CreateCash(ball);
        runtime.Frame(kFrame);
    }
    runtime.RunSeconds(8, kFrame);  // settled, and every 5 s check has run
    if (awake) level.UseMoney(0, 1);

    for (auto _ : state) {
        runtime.Frame(kFrame);
        if (awake) {
            state.PauseTiming();
            // The frame just measured may have frozen some bodies again, so each one still present
            // is set back to dynamic with the clock stopped. Without this the awake case would
            // drift towards the frozen one.
            for (auto& body : level.cashList())
                if (body) body->SetBodyType(BodyType2D::Dynamic);
            state.ResumeTiming();
        }
    }
    state.counters["bodies"] = static_cast<double>(level.cashList().size());
}

// The two wrappers fix the flag, since a registered benchmark function receives only the state.
void PileFrozen(benchmark::State& state) { Pile(state, false); }
void PileAwake(benchmark::State& state) { Pile(state, true); }
BENCHMARK(PileFrozen)->Unit(benchmark::kMicrosecond);
BENCHMARK(PileAwake)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
