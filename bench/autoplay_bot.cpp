// Cost of the autoplay bot on the shipped game scene: one decision of each policy (a look at the
// level, the buttons, the bumpers and the balls, and the plan of pointer events it makes; meant
// to stay under 0.5 ms), and one whole frame of play (update and software drawing) with the bot
// playing, after a minute and a half of play.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AutoplayBot.h"
#include "app/AutoplayPolicy.h"
#include "app/SceneLoader.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/resources/Resources.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/window/OffscreenFrame.h"

namespace {

struct Game {
    std::filesystem::path saves;
    std::unique_ptr<platform::Runtime> runtime;
    std::unique_ptr<app::AutoplayBot> bot;

    explicit Game(int warmFrames) {
        platform::Resources::SetRoot(CASHFALL_ASSET_DIR);
        saves = std::filesystem::temp_directory_path() / ("cashfall-bench-autoplay-" + std::to_string(::getpid()));
        std::filesystem::remove_all(saves);
        std::filesystem::create_directories(saves);
        platform::Random::Seed(1);
        runtime = std::make_unique<platform::Runtime>();
        runtime->Inputs().SetScreenSize(540, 960);
        runtime->AddSystem(std::make_unique<platform::EventSystem>());
        runtime->SetSaveStore(std::make_unique<platform::SaveStore>(saves));
        std::string error;
        loaded = app::SceneLoader::Load("scenes/Game", error) != nullptr;
        bot = std::make_unique<app::AutoplayBot>(*runtime);
        for (int i = 0; loaded && i < warmFrames; ++i) {
            bot->BeforeFrame();
            runtime->Frame(1.0f / 60.0f);
        }
    }
    ~Game() {
        if (runtime && runtime->Store()) runtime->Store()->WaitIdle();
        bot.reset();
        runtime.reset();
        std::filesystem::remove_all(saves);
    }
    bool loaded = false;
};

constexpr int kWarmFrames = 90 * 60;

void BM_BotDecision(benchmark::State& state) {
    Game game(kWarmFrames);
    if (!game.loaded) {
        state.SkipWithError("no game scene");
        return;
    }
    const std::string& name = app::AutoplayPolicy::Names()[static_cast<size_t>(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state) {
        // A new bot has no plan, so its first frame is a whole decision.
        app::AutoplayBot bot(*game.runtime, app::AutoplayPolicy::Make(name));
        bot.BeforeFrame();
        game.runtime->Inputs().BeginFrame();  // drop the events it pushed
        benchmark::DoNotOptimize(bot.counts());
    }
}
BENCHMARK(BM_BotDecision)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_FrameWithBot(benchmark::State& state) {
    Game game(kWarmFrames);
    if (!game.loaded) {
        state.SkipWithError("no game scene");
        return;
    }
    platform::OffscreenFrame frame(540, 960);
    for (auto _ : state) {
        game.bot->BeforeFrame();
        game.runtime->Frame(1.0f / 60.0f);
        frame.Render();
    }
}
BENCHMARK(BM_FrameWithBot)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
