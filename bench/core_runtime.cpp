// The runtime core's hot paths: copying and destroying a ball-sized template, stepping many
// tweens, resuming many routines, and committing a small record many times a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Routine.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/save/SaveStore.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

using namespace platform;

namespace {

struct BallLike : Behaviour {
    int number = 1;
    float speed = 10;
    Ref<SceneObject> label;
    // Names each field for a visitor, the label reference included; a new field that copies should
    // carry belongs in this list too.
    void Fields(FieldVisitor& f) override {
        f("number", number);
        f("speed", speed);
        f("label", label);
    }
};
struct LabelLike : Behaviour {
    std::string text = "1";
    void Fields(FieldVisitor& f) override { f("text", text); }
};
// These constants exist for their initialisers, which register both types under a name before main
// runs.
const bool kA = BehaviourRegistry::Add<BallLike>("bench.BallLike");
const bool kB = BehaviourRegistry::Add<LabelLike>("bench.LabelLike");

// An object, two children, three behaviours; the ball's reference points into its own tree.
std::unique_ptr<SceneObject> BallTemplate() {
    auto root = SceneObject::CreateDetached("Ball");
    auto& ball = root->AddBehaviour<BallLike>();
    root->AddBehaviour<LabelLike>();
    auto model = SceneObject::CreateDetached("Model");
    auto text = SceneObject::CreateDetached("Text");
    text->AddBehaviour<LabelLike>();
    // The reference must be taken before text is moved into the root below, because the moved-from
    // pointer is null. The object itself keeps its address when its ownership changes hands.
    ball.label = Ref<SceneObject>(text.get());
    root->Internal_AddChild(std::move(model));
    root->Internal_AddChild(std::move(text));
    return root;
}

void BM_CopyAndDestroyBallTemplate(benchmark::State& state) {
    Runtime rt;
    auto tmpl = BallTemplate();
    SceneObject& parent = rt.MainScene().CreateObject("Field");
    for (auto _ : state) {
        SceneObject& copy = Instantiate(*tmpl, &parent);
        // Destroying the copy at once keeps the parent from gathering children, so a late
        // iteration does the same work as the first.
        DestroyImmediate(copy);
    }
    rt.Run(1);
}
BENCHMARK(BM_CopyAndDestroyBallTemplate);

void BM_StepTenThousandTweens(benchmark::State& state) {
    Runtime rt;
    std::vector<float> values(10000);
    // Each tween captures a reference to its own element, so the vector gets its full size up
    // front and must not be resized while they run. The endless Yoyo loop keeps all 10000 tweens
    // alive for the whole measurement; at 1/60 s a step, one pass to the target takes 60 steps.
    for (auto& v : values) Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    for (auto _ : state) rt.Tweens().Step(1.0f / 60.0f, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_StepTenThousandTweens);

struct Looper : Behaviour {
    long resumes = 0;
    // Never finishes: it counts a resume, then suspends until the next frame. That keeps the
    // number of live routines constant.
    Routine Loop() {
        for (;;) {
            ++resumes;
            co_await NextFrame();
        }
    }
};

void BM_ResumeThousandRoutines(benchmark::State& state) {
    Runtime rt;
    auto& host = rt.MainScene().CreateObject("Host").AddBehaviour<Looper>();
    // Each call to Loop() makes a separate coroutine, yet all thousand share one host and add to
    // the same counter.
    for (int i = 0; i < 1000; ++i) host.StartRoutine(host.Loop());
    for (auto _ : state) rt.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ResumeThousandRoutines);

// 1000 commits a second of an eight-integer record at 60 frames a second: ~17 commits a frame,
// then the end-of-frame hand-over. Measures frame-thread time per commit.
void BM_CommitEightIntegerRecord(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "cashfall-bench-save";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The inner scope destroys the store before its folder is removed below.
        SaveStore store(dir);
        int i = 0;
        for (auto _ : state) {
            SaveWriter w = store.OpenWrite("Manager");
            for (const char* k : {"A", "B", "C", "D", "E", "F", "G", "H"}) w.Write(k, i);
            w.Commit();
            // 1000 commits spread over 60 frames is 16.7, rounded to 17. The hand-over runs after
            // commits 17, 34 and so on, so its cost is averaged over all the commits.
            if (++i % 17 == 0) store.FlushFrame();
        }
        // Hands over the commits left since the last multiple of 17 (after 40 commits, six of
        // them), then waits until the store has finished writing.
        store.FlushFrame();
        store.WaitIdle();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CommitEightIntegerRecord);

}  // namespace

BENCHMARK_MAIN();
