// Cost of one trajectory forecast (a press or drag of the aim): the preview world with the
// wall copy, N bumper copies and the probe, stepped markers x steps-per-marker fixed steps.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/bumpers/Bump.h"
#include "game/field/BallBase.h"
#include "game/field/PhysicsSimulator.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "support/FieldSetter.h"

namespace {

using namespace platform;

// Everything is built once before the timed loop, and no runtime frame runs inside it, so the time
// covers only handing over the shapes and simulating.
void Forecast(benchmark::State& state) {
    Runtime runtime;
    Scene& scene = runtime.MainScene();
    const int bumperCount = static_cast<int>(state.range(0));
    constexpr int kMarkers = 30, kStepsPerMarker = 3;

    SceneObject& wall = scene.CreateObject("Wall");
    for (float side : {-1.0f, 1.0f}) {
        SceneObject& part = scene.CreateObject(side < 0 ? "Left" : "Right", &wall);
        part.SetLocalPosition({side * 4, 0, 0});
        part.AddBehaviour<BoxCollider>().SetSize({0.5f, 16, 1});
    }
    std::vector<Ref<Bump>> bumpers;
    for (int i = 0; i < bumperCount; ++i) {
        SceneObject& b = scene.CreateObject("Bumper" + std::to_string(i));
        // Six to a row, 1.2 apart from x = -3 to 3, each row 1.4 lower: bumper 29 is column 5 of
        // row 4, at (3, -2.6).
        b.SetPosition({-3.0f + 1.2f * static_cast<float>(i % 6), 3.0f - 1.4f * static_cast<float>(i / 6), 0});
        b.AddBehaviour<CylinderCollider>();
        bumpers.emplace_back(&b.AddBehaviour<Bump>());
    }
    // Owned here while the simulator is given only a bare pointer, so it has to outlive the loop.
    auto marker = SceneObject::CreateDetached("Marker");
    SceneObject& launch = scene.CreateObject("InitPos");
    launch.SetPosition({0, 5.5f, 0});

    SceneObject& preview = scene.CreateObject("Preview");
    // Kept inactive until the simulator's fields are set, so that it does not come alive without
    // its target and marker prefab.
    preview.SetActive(false);
    SceneObject& probe = scene.CreateObject("Probe", &preview);
    auto& body = probe.AddBehaviour<Rigidbody>();
    probe.AddBehaviour<SphereCollider>().SetRadius(0.2f);
    probe.AddBehaviour<BallBase>();
    auto& sim = preview.AddBehaviour<PhysicsSimulator>();
    testsupport::FieldSetter()
        .Ref("_simulateTarget", &body)
        .Ref("_forecastPointPrefab", marker.get())
        .Int("_forecastPointCount", kMarkers)
        .Int("_sampleInterval", kStepsPerMarker)
        .Require(sim);
    preview.SetActive(true);
    std::vector<PreviewShape> shapes;
    for (const Ref<Bump>& b : bumpers) shapes.push_back(b->previewShape());
    // With no bumpers there is no front element to take, so the zero case passes null and an empty
    // shape list.
    sim.Init(&launch, bumpers.empty() ? nullptr : &bumpers.front()->Object(), &wall, shapes);

    float x = -2;
    for (auto _ : state) {
        // As the level does on every aim: the bumpers as they stand, then the forecast.
        sim.SetShapes(shapes);
        sim.Simulate(Vec3{x, -5.5f, 0}.Normalized() * 10);
        // Sweeps the aim from -2 to just past 2 and starts over, so the runs average many paths;
        // normalizing keeps the launch speed at 10 throughout.
        x = x > 2 ? -2 : x + 0.1f;
    }
    // 30 markers of 3 steps give 90 steps per forecast.
    state.counters["steps"] = kMarkers * kStepsPerMarker;
}
BENCHMARK(Forecast)->Arg(0)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
