// Frame cost of the field at its busiest: 2000 balls with number labels, 60 bumpers with rings
// and labels, 200 cash boxes, at 540 x 960. BM_SoftwareFrame draws into memory with the software
// painter; BM_WindowFrame draws into a window (run it under a virtual display, for example
// xvfb-run -a -s "-screen 0 1080x1920x24"; it is skipped without one). Counters give the median and 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/window/OffscreenFrame.h"
#include "platform/window/Window.h"

namespace {

using platform::Color;

struct BusyField {
    platform::Runtime rt;
    std::vector<platform::TextLabel*> ballLabels;
    int changed = 0;

    BusyField() {
        rt.Inputs().SetScreenSize(540, 960);
        platform::Random::Seed(3);
        auto& cam = rt.MainScene().CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.SetLocalPosition({0, 0, -10});
        cam.AddBehaviour<platform::Camera>();
        auto shape = [&](const char* name, platform::Vec3 at, const char* kind, float size, Color c, int order) -> platform::SceneObject& {
            auto& o = rt.MainScene().CreateObject(name);
            o.SetLocalPosition(at);
            o.SetLocalScale({size, size, 1});
            auto& r = o.AddBehaviour<platform::ShapeRenderer>();
            r.SetShape(kind);
            r.GetMaterial().SetMainColor(c);
            r.SetOrder(order);
            return o;
        };
        auto label = [&](platform::SceneObject& parent, const std::string& text, int order) -> platform::TextLabel& {
            auto& o = rt.MainScene().CreateObject("Label", &parent);
            auto& l = o.AddBehaviour<platform::TextLabel>();
            l.SetText(text);
            l.SetOrder(order);
            return l;
        };
        for (int i = 0; i < 200; ++i)
            shape("Cash", {platform::Random::Range(-4.0f, 4.0f), platform::Random::Range(-8.0f, -6.0f), 0}, "box", 0.4f,
                  {0.3f, 0.8f, 0.3f, 1}, 0);
        for (int i = 0; i < 60; ++i) {
            auto& b = shape("Bump", {-4 + static_cast<float>(i % 10) * 0.9f, -4 + static_cast<float>(i / 10) * 1.4f, 0},
                            "circle", 0.7f, {0.9f, 0.4f, 0.2f, 1}, 1);
            auto& ring = rt.MainScene().CreateObject("Ring", &b).AddBehaviour<platform::ShapeRenderer>();
            ring.SetShape("ring");
            ring.SetThickness(0.12f);
            ring.SetOrder(1);
            label(b, std::to_string(1 << (i % 12)), 4);
        }
        for (int i = 0; i < 2000; ++i) {
            auto& b = shape("Ball", {platform::Random::Range(-4.4f, 4.4f), platform::Random::Range(-7.8f, 7.8f), 0},
                            "circle", 0.3f, {0.95f, 0.95f, 0.3f, 1}, 2);
            ballLabels.push_back(&label(b, std::to_string(1 << (i % 16)), 3));
        }
        rt.Frame(1.0f / 60);
    }

    // Numbers change now and then: a few labels get new text each frame.
    void Churn() {
        for (int k = 0; k < 20; ++k) {
            auto* l = ballLabels[static_cast<size_t>(changed++ * 7919) % ballLabels.size()];
            l->SetText(std::to_string(changed % 300 + 1));
        }
    }
};

void Report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// Argument 0 draws the shapes alone, to tell shape cost from label cost.
void BM_SoftwareFrame(benchmark::State& state) {
    BusyField field;
    if (state.range(0) == 0)
        for (auto* l : field.ballLabels) l->SetEnabled(false);
    platform::OffscreenFrame frame(540, 960);
    // The numbers a field shows repeat: after a warm-up every changed label finds its line cached.
    for (int i = 0; i < 16; ++i) {
        field.Churn();
        frame.Render();
    }
    std::vector<double> ms;
    for (auto _ : state) {
        if (state.range(0)) field.Churn();
        auto t0 = std::chrono::steady_clock::now();
        frame.Render();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    Report(state, ms);
}
BENCHMARK(BM_SoftwareFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (run under a virtual display)");
        for (auto _ : state) {}
        return;
    }
    BusyField field;
    platform::Window window;
    std::string error;
    platform::Window::Settings settings;
    settings.software = state.range(0) == 1;
    if (!window.Open(settings, error)) {
        state.SkipWithError(error.c_str());
        for (auto _ : state) {}
        return;
    }
    state.SetLabel(window.RendererName());
    std::vector<double> ms;
    for (auto _ : state) {
        field.Churn();
        window.PumpEvents(field.rt.Inputs());
        auto t0 = std::chrono::steady_clock::now();
        window.Render();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    Report(state, ms);
}
// Argument 0: the accelerated renderer draws; 1: the software painter draws, shown as a texture.
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
