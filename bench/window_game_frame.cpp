// The window host's frame on the shipped game scene at many balls (the game frame benchmark's
// busy scene, BusyGame): Runtime::Frame, then drawing into a real platform::Window through the
// accelerated renderer, then the software painter drawing the same state into memory. Run it
// under a virtual display with the opengl renderer, where llvmpipe rasterises in threads of its
// own, so the main thread's CPU clock leaves the rasterising out:
//   SDL_RENDER_DRIVER=opengl xvfb-run -a -s "-screen 0 1080x1920x24" build/bench/window_game_frame
// It is skipped without a display. Counters (medians over the frames): update_ms, accel_draw_ms
// (drawing and presenting), soft_draw_ms (the same state, software painter), accel_over_soft,
// frame_ms (update plus accelerated draw: the main thread's frame) and draw_calls a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "BusyGame.h"
#include "platform/window/OffscreenFrame.h"
#include "platform/window/Window.h"

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_WindowGameFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under a virtual display)");
        for (auto _ : state) {}
        return;
    }
    const size_t n = static_cast<size_t>(state.range(0));
    bench::BusyGame game(n);
    if (!bench::Loaded(game, state)) return;
    platform::Window window;
    platform::Window::Settings settings;
    settings.pauseWhenUnfocused = false;
    std::string error;
    if (!window.Open(settings, error)) {
        state.SkipWithError(error.c_str());
        for (auto _ : state) {}
        return;
    }
    state.SetLabel(window.RendererName());
    platform::OffscreenFrame soft(540, 960);
    std::vector<double> update, accel, software, frame, calls;
    auto step = [&](bool record) {
        window.PumpEvents(game.runtime->Inputs());
        double t0 = bench::ThreadMs();
        game.Step();
        double t1 = bench::ThreadMs();
        window.Render();
        double t2 = bench::ThreadMs();
        soft.Render();
        double t3 = bench::ThreadMs();
        if (!record) return t2 - t0;
        update.push_back(t1 - t0);
        accel.push_back(t2 - t1);
        software.push_back(t3 - t2);
        frame.push_back(t2 - t0);
        calls.push_back(static_cast<double>(window.DrawCalls()));
        return t2 - t0;
    };
    // Three seconds of play first: the popups and the pile reach their steady numbers.
    for (int i = 0; i < 180; ++i) step(false);
    for (auto _ : state) state.SetIterationTime(step(true) / 1e3);
    state.counters["update_ms"] = Median(update);
    state.counters["accel_draw_ms"] = Median(accel);
    state.counters["soft_draw_ms"] = Median(software);
    state.counters["accel_over_soft"] = Median(accel) / std::max(1e-9, Median(software));
    state.counters["frame_ms"] = Median(frame);
    state.counters["draw_calls"] = Median(calls);
}
BENCHMARK(BM_WindowGameFrame)->Arg(250)->Arg(1000)->Arg(2000)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
