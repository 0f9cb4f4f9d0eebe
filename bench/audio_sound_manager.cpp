// Cost of the sound manager's two hot calls on the real OpenAL Soft backend (a loopback output,
// so no sound card or thread is involved): an effect request, and one update with every channel busy.
#include <benchmark/benchmark.h>

#include "Orvane/sound/SoundManager.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/resources/Resources.h"
#include "support/FieldSetter.h"

using Orvane::SoundManager;
using namespace platform;

namespace {

struct Setup {
    Setup(int effectChannels) {
        Resources::SetRoot(CASHFALL_ASSET_DIR);
        output = OpenAlOutput::OpenLoopback(44100, 2);
        previous = AudioOutput::Use(output);
        SceneObject& obj = runtime.MainScene().CreateObject("SoundManager");
        obj.SetActive(false);
        m = &obj.AddBehaviour<SoundManager>();
        testsupport::FieldSetter().Int("seChannelCount", effectChannels).Bool("autoUpdate", false).Require(*m);
        obj.SetActive(true);
        m->Preload(std::vector<std::string>{"sounds/coin", "sounds/shoot", "sounds/bgm_loop"});
        Resources::WaitForLoads();
        m->ManualUpdate(0);
    }
    ~Setup() { AudioOutput::Use(previous); }
    Runtime runtime;
    std::shared_ptr<OpenAlOutput> output;
    std::shared_ptr<AudioOutput> previous;
    SoundManager* m = nullptr;
};

void BM_PlaySe(benchmark::State& state) {
    Setup s(4);
    for (auto _ : state) benchmark::DoNotOptimize(s.m->PlaySe("sounds/coin"));
}
BENCHMARK(BM_PlaySe);

void BM_ManualUpdateAllChannelsBusy(benchmark::State& state) {
    Setup s(8);
    // Two tracks cross-fading (the fade runs all along) and eight looping effects.
    s.m->PlayBgm("sounds/bgm_loop");
    s.m->PlayBgm("sounds/bgm_loop", 0, true, 1e6f, 0, 1e6f, false);
    for (int i = 0; i < 8; ++i) s.m->PlaySe(i % 2 ? "sounds/coin" : "sounds/shoot", 0, true, false);
    s.output->Render(441);
    s.m->ManualUpdate(0);
    for (auto _ : state) s.m->ManualUpdate(1.0f / 60);
    if (!s.m->BgmPlaying()) state.SkipWithError("music stopped");
}
BENCHMARK(BM_ManualUpdateAllChannelsBusy);

}  // namespace

BENCHMARK_MAIN();
