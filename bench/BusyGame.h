#pragma once
// The shipped game scene made busy for frame benchmarks: scenes/Game on level 1 with a bumper on
// every nail, a goal out of reach, and N live balls kept alive by the stress mode the hosts have
// (--stress-balls): fired from the shooters as the level does, the cash pile capped.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/StressBalls.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Level.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateReader.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/EventSystem.h"
#include "support/FieldSetter.h"

namespace bench {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr int kNails = 18;

inline double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct BusyGame {
    std::filesystem::path saves;
    std::unique_ptr<platform::Runtime> runtime;
    Level* level = nullptr;
    Manager* manager = nullptr;
    std::unique_ptr<app::StressBalls> stress;
    bool loaded = false;

    // `balls` live balls once the stress mode has run a frame. Without popups the manager has no
    // roots to put them in, and the level shows none: the difference is what the popups cost.
    explicit BusyGame(size_t balls, bool popups = true) {
        namespace fs = std::filesystem;
        platform::Resources::SetRoot(CASHFALL_ASSET_DIR);
        saves = fs::temp_directory_path() / ("cashfall-bench-frame-" + std::to_string(::getpid()));
        fs::remove_all(saves);
        fs::create_directories(saves);
        // Every nail unlocked and holding a bumper of a different number.
        WriteRecord("Manager",
                    R"({"CurrentMoney":0,"BumperCountLevel":19,"BallNumberLevel":1,"ShotSpeedLevel":1,)"
                    R"("UnlockBumperBoxCount":18,"UnlockShooterCount":2,"LevelIndex":0,"TotalMoney":0})");
        WriteRecord("Level", R"({"ShotInterval":3.0,"MoneyObjectCount":0})");
        for (int i = 0; i < kNails; ++i) {
            WriteRecord("Nail_" + std::to_string(i), "{\"Nail_" + std::to_string(i) + "\":true}");
            WriteRecord("Bumper_" + std::to_string(i),
                        R"({"Position":{"x":0.0,"y":0.0,"z":0.0},"CurrentNumber":)" + std::to_string(2 << (i % 6)) + "}");
        }
        platform::Random::Seed(5);
        runtime = std::make_unique<platform::Runtime>();
        runtime->Inputs().SetScreenSize(540, 960);
        runtime->AddSystem(std::make_unique<platform::EventSystem>());
        runtime->SetSaveStore(std::make_unique<platform::SaveStore>(saves));
        loaded = Load(popups);
        if (!loaded) return;
        // A press anywhere starts play; the level is never completed (its goal is out of reach).
        runtime->Inputs().Push({platform::InputEvent::Type::PointerDown, {270, 500}});
        runtime->Frame(kFrame);
        runtime->Inputs().Push({platform::InputEvent::Type::PointerUp, {270, 500}});
        runtime->Frame(kFrame);
        stress = std::make_unique<app::StressBalls>(*runtime, balls);
        level = stress->CurrentLevel();
        loaded = level != nullptr;
    }

    BusyGame(const BusyGame&) = delete;
    BusyGame& operator=(const BusyGame&) = delete;

    ~BusyGame() {
        if (runtime && runtime->Store()) runtime->Store()->WaitIdle();
        stress.reset();
        runtime.reset();
        std::filesystem::remove_all(saves);
    }

    void WriteRecord(const std::string& name, const std::string& json) const {
        std::ofstream(saves / (name + ".json")) << json;
    }

    // The scene with a tuning record whose goal cannot be reached, handed to the manager before
    // it is created, as the balance simulator does.
    bool Load(bool popups) {
        std::string error;
        auto json = platform::Resources::LoadJson("scenes/Game", &error);
        if (!json) return false;
        std::unique_ptr<platform::SceneObject> tree = platform::TemplateReader::Read(*json, "scenes/Game.json", error);
        if (!tree) return false;
        auto tuningJson = platform::Resources::LoadJson("PlayerData", &error);
        if (!tuningJson) return false;
        (*tuningJson)["_goalMoney"] = {2147483647};
        std::shared_ptr<PlayerData> tuning = PlayerData::FromJson(*tuningJson, "PlayerData.json", error);
        if (!tuning) return false;
        std::vector<Manager*> managers = tree->GetBehavioursInChildren<Manager>(true);
        if (managers.empty()) return false;
        const std::string path = managers.front()->Object().PathName();
        managers.front()->Object().SetActive(false);
        platform::SceneObject& copy = platform::Instantiate(*tree, nullptr);
        for (Manager* m : copy.GetBehavioursInChildren<Manager>(true))
            if (m->Object().PathName() == path) {
                m->SetPlayerData(tuning);
                if (!popups)
                    testsupport::FieldSetter().Ref("_moneyTextRoot", nullptr).Ref("_addNumberTextRoot", nullptr).Require(*m);
                m->Object().SetActive(true);
                manager = m;
            }
        return manager != nullptr;
    }

    // One frame of play: the stress mode's new balls and Runtime::Frame.
    void Step() {
        stress->BeforeFrame();
        runtime->Frame(kFrame);
    }

    size_t LiveCash() const {
        size_t n = 0;
        for (auto& c : level->cashList()) n += c && c->Object().ActiveSelf();
        return n;
    }

    // Popups on screen.
    size_t Popups() const {
        size_t n = 0;
        for (platform::SceneObject* r : {manager->moneyTextRoot(), manager->addNumberTextRoot()})
            if (r)
                for (auto& c : r->Children()) n += c->ActiveSelf();
        return n;
    }
};

// False, with the benchmark skipped, when the game scene did not load.
inline bool Loaded(const BusyGame& game, benchmark::State& state) {
    if (game.loaded) return true;
    state.SkipWithError("the game scene did not load");
    for (auto _ : state) {}
    return false;
}

}  // namespace bench
