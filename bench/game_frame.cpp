// The whole frame of the shipped game scene at many balls: scenes/Game on level 1 with a bumper on
// every nail, N live balls kept alive by firing new ones from the shooters as the level does
// (Level::CreateBall), at most 200 cash bodies, and every popup the goal and the bumpers make.
// One frame is Runtime::Frame (input, physics, behaviours, tweens, destruction) plus drawing it
// with the software painter at 540 x 960, timed on the thread's CPU clock. Counters: the median
// frame in ms, of it the drawing, the median per ball in ns (flat in N when no part grows faster
// than the balls), and the popups on screen and cash bodies while measured. At 2000 balls it runs
// once more without popups: the difference of the two medians is what the popups cost.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "BusyGame.h"
#include "ThreadInstructions.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/window/OffscreenFrame.h"

namespace {

using bench::BusyGame;
using bench::kFrame;
using bench::Loaded;
using bench::ThreadMs;

// range(1) = 0 plays without popups.
void BM_GameFrame(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    BusyGame game(n, state.range(1) != 0);
    if (!Loaded(game, state)) return;
    platform::OffscreenFrame frame(540, 960);
    double drawMs = 0;
    auto step = [&] {
        double t0 = ThreadMs();
        game.Step();
        double t1 = ThreadMs();
        frame.Render();
        double t2 = ThreadMs();
        drawMs = t2 - t1;
        return t2 - t0;
    };
    // Three seconds of play: balls fired at the start have reached the goal, the popups and the
    // pile have reached their steady numbers.
    for (int i = 0; i < 180; ++i) step();
    std::vector<double> ms, draws;
    double popups = 0, cash = 0;
    for (auto _ : state) {
        double t = step();
        state.SetIterationTime(t / 1e3);
        ms.push_back(t);
        draws.push_back(drawMs);
        popups += static_cast<double>(game.Popups());
        cash += static_cast<double>(game.LiveCash());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(draws.begin(), draws.end());
    double median = ms[ms.size() / 2];
    state.counters["draw_ms"] = draws[draws.size() / 2];
    double frames = static_cast<double>(ms.size());
    state.counters["median_ms"] = median;
    state.counters["ns_per_ball"] = median * 1e6 / static_cast<double>(n);
    state.counters["popups"] = popups / frames;
    state.counters["cash"] = cash / frames;
}
BENCHMARK(BM_GameFrame)
    ->Args({250, 1})->Args({500, 1})->Args({1000, 1})->Args({2000, 0})->Args({2000, 1})->Args({4000, 1})->Args({8000, 1})
    ->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The game's own 3D physics step with N live balls made by Level::CreateBall, in the game scene
// with its bumpers, goal and their callbacks: the main world's step alone, on the thread's CPU
// clock, to set beside physics_field's raw step at the same N. The runtime's automatic stepping
// is off; each frame runs the behaviours' physics-step calls, then the 3D step is timed and the
// cash pile's 2D world is stepped untimed.
void BM_GamePhysicsStep(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    BusyGame game(n);
    if (!Loaded(game, state)) return;
    platform::Runtime& rt = *game.runtime;
    platform::Scene& scene = rt.MainScene();
    const float dt = rt.FixedDeltaTime();
    rt.SetAutoSimulation(false);
    ThreadInstructions counter;
    uint64_t stepInstructions = 0;
    auto step = [&] {
        game.stress->BeforeFrame();
        rt.Frame(dt);
        double t0 = ThreadMs();
        uint64_t i0 = counter.Read();
        platform::PhysicsWorld::Of(scene).Step(dt);
        stepInstructions = counter.Read() - i0;
        double t = ThreadMs() - t0;
        platform::PhysicsWorld2D::Of(scene).Step(dt);
        return t;
    };
    for (int i = 0; i < 180; ++i) step();
    std::vector<double> ms;
    uint64_t instructions = 0;
    for (auto _ : state) {
        double t = step();
        state.SetIterationTime(t / 1e3);
        ms.push_back(t);
        instructions += stepInstructions;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    // Instructions per step, to set beside physics_field's BM_FieldRaw at the same N.
    if (counter.Available()) state.counters["instructions"] = static_cast<double>(instructions) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GamePhysicsStep)->Arg(2000)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

// This benchmark's resident memory apart from what ran before it in the process (the 8000-ball
// frames leave a far higher peak and freed heap that stays resident): the freed heap goes back,
// and the kernel's high-water mark restarts from what is resident now.
bool RestartPeak() {
    ::malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

// The high-water mark of resident memory in MB, or -1 when the kernel does not say.
double PeakResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// Memory after a minute of play at 2000 balls: the peak resident size from the scene's load on
// (which it includes), and the popups and cash bodies then alive.
void BM_GameMinuteMemory(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    if (!RestartPeak()) {
        state.SkipWithError("the peak resident size cannot be restarted here (/proc/self/clear_refs)");
        return;
    }
    BusyGame game(n);
    if (!Loaded(game, state)) return;
    // A minute of play grows the pile as the level makes it: no cap here.
    game.stress->SetCashCap(SIZE_MAX);
    platform::OffscreenFrame frame(540, 960);
    for (auto _ : state) {
        for (int i = 0; i < 60 * 60; ++i) {
            game.Step();
            frame.Render();
        }
    }
    state.counters["peak_rss_mb"] = PeakResidentMb();
    state.counters["popups"] = static_cast<double>(game.Popups());
    state.counters["cash"] = static_cast<double>(game.LiveCash());
}
BENCHMARK(BM_GameMinuteMemory)->Arg(2000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
