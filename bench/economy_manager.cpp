// Cost of the manager's work per ball that reaches the goal (money, HUD refresh, record commit)
// and of the price text that balls, bumpers and popups format all the time.
#include <benchmark/benchmark.h>

#include <climits>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Level.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateReader.h"
#include "platform/save/SaveStore.h"

namespace {

void BM_GetPriceText(benchmark::State& state) {
    int amount = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Manager::GetPriceText(amount));
        amount = amount > 3000000 ? 0 : amount + 997;
    }
}
BENCHMARK(BM_GetPriceText);

// One ball credited during play: AddMoney refreshes every HUD element, asks the level for its
// tray and unlock prices and commits the "Manager" record. About 16 balls arrive per 60 Hz frame
// late in a level (1000 a second); the store's end-of-frame hand-over is included at that rate.
void BM_AddMoneyDuringPlay(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("cashfall-bench-economy-" + std::to_string(getpid()));
    fs::remove_all(dir);
    {
        platform::Runtime runtime;
        runtime.SetSaveStore(std::make_unique<platform::SaveStore>(dir));
        // The manager with its whole HUD, built from data as the game scene is.
        auto label = [](const char* name, const char* type) {
            return nlohmann::ordered_json{{"name", name}, {"behaviours", {{{"type", type}}}}};
        };
        const nlohmann::ordered_json data = {
            {"name", "Manager"},
            {"behaviours",
             {{{"type", "Manager"},
               {"_currentMoneyText", "Hud/Money"},
               {"_addBumperButton", "Hud/AddBumper"},
               {"_addBumperPriceText", "Hud/BumperPrice"},
               {"_addNumberButton", "Hud/AddNumber"},
               {"_addNumberPriceText", "Hud/NumberPrice"},
               {"_addSpeedButton", "Hud/AddSpeed"},
               {"_addSpeedPriceText", "Hud/SpeedPrice"},
               {"_bumperNumberText", "Hud/BumperNumber"},
               {"_ballNumberText", "Hud/BallNumber"},
               {"_goalMoneyCountText", "Hud/Goal"},
               {"_goalMoneyCountSlider", "Hud/GoalBar"}}}},
            {"children",
             {{{"name", "Level"},
               {"behaviours", {{{"type", "Level"}, {"_shooters", {"Level/S1"}}}}},
               {"children", {label("S1", "Shooter")}}},
              {{"name", "Hud"},
               {"children",
                {label("Money", "TextLabel"), label("AddBumper", "Button"), label("BumperPrice", "Text"),
                 label("AddNumber", "Button"), label("NumberPrice", "Text"), label("AddSpeed", "Button"),
                 label("SpeedPrice", "Text"), label("BumperNumber", "TextLabel"), label("BallNumber", "TextLabel"),
                 label("Goal", "Text"), label("GoalBar", "Slider")}}}}}};
        std::string error;
        std::unique_ptr<platform::SceneObject> managerTemplate = platform::TemplateReader::Read(data, "bench", error);
        if (!managerTemplate) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Copied under an inactive holder, so the tuning record is in place before creation.
        platform::SceneObject& holder = runtime.MainScene().CreateObject("Holder");
        holder.SetActive(false);
        auto& manager = *platform::Instantiate(*managerTemplate, &holder).GetBehaviour<Manager>();
        const nlohmann::ordered_json tuning = {{"initShotInterval", 1000.0},
                                               {"_goalMoney", {INT_MAX}},
                                               {"bumperBoxUnlockPriceList", {100}},
                                               {"shooterUnlockPriceList", {500}}};
        manager.SetPlayerData(PlayerData::FromJson(tuning, "bench tuning", error));
        holder.SetActive(true);
        runtime.RunSeconds(0.3f);
        if (manager.state() != Tessoric::Quillmoor::Manager::State::Game) {
            state.SkipWithError("the manager did not reach play");
            return;
        }
        int ball = 0;
        for (auto _ : state) {
            manager.AddMoney(1);
            if (++ball % 16 == 0) runtime.Store()->FlushFrame();
        }
        runtime.Store()->WaitIdle();
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_AddMoneyDuringPlay);

}  // namespace

int main(int argc, char** argv) {
    platform::Resources::SetRoot(CASHFALL_ASSET_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
