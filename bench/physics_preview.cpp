// Cost of one trajectory forecast: 90 steps of a small world that steps only when told (one
// probe ball with its speed capped after each step, 40 bumpers, two walls), with an empty main
// scene and with a main scene full of balls, which the forecast must not pay for.
#include <benchmark/benchmark.h>

#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

namespace {

constexpr float kStep = 0.02f;

void BM_PreviewForecast(benchmark::State& state) {
    Runtime runtime;
    Scene& scene = runtime.MainScene();
    SceneObject& balls = scene.CreateObject("balls");
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = scene.CreateObject("ball", &balls);
        o.SetPosition({-4.0f + 0.01f * static_cast<float>(i % 800), static_cast<float>(i / 800), 0});
        o.AddBehaviour<Rigidbody>();
        o.AddBehaviour<SphereCollider>().SetRadius(0.22f);
    }
    runtime.Run(1);
    Scene& preview = runtime.CreateScene("PhsyicsSimulationScene");
    preview.SetAutoSimulate(false);
    for (float x : {-4.75f, 4.75f}) {
        SceneObject& wall = preview.CreateObject("wall");
        wall.SetPosition({x, 0, 0});
        wall.AddBehaviour<BoxCollider>().SetSize({0.5f, 20, 2});
    }
    for (int i = 0; i < 40; ++i) {
        SceneObject& b = preview.CreateObject("bumper");
        b.SetPosition({-3.75f + 1.5f * static_cast<float>(i % 6) + (i / 6 % 2 ? 0.75f : 0.0f),
                       5.0f - 1.4f * static_cast<float>(i / 6), 0});
        b.AddBehaviour<CylinderCollider>().SetRadius(0.3f);
    }
    SceneObject& probeObject = preview.CreateObject("probe");
    Rigidbody& probe = probeObject.AddBehaviour<Rigidbody>();
    probe.SetFreezeZ(true);
    probeObject.AddBehaviour<SphereCollider>().SetRadius(0.15f);
    float aim = 0;
    for (auto _ : state) {
        probe.SetPosition({0, 7, 0});
        probe.SetVelocity({});
        probe.SetUseGravity(true);
        aim = aim > 3 ? -3 : aim + 0.37f;
        probe.AddImpulse(Vec3{aim, -10, 0});
        for (int s = 0; s < 90; ++s) {
            Physics::Simulate(preview, kStep);
            Vec3 v = probe.Velocity();
            if (v.Length() > 10) probe.SetVelocity(v * (10 / v.Length()));
        }
        benchmark::DoNotOptimize(probeObject.Position());
    }
}

}  // namespace

BENCHMARK(BM_PreviewForecast)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
