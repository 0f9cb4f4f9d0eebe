// The whole frame of the shipped game scene at many balls: scenes/Game on level 1 with a bumper on
// every nail, N live balls kept alive by firing new ones from the shooters as the level does
// (Level::CreateBall), at most 200 cash bodies, and every popup the goal and the bumpers make.
// One frame is Runtime::Frame (input, physics, behaviours, tweens, destruction) plus drawing it
// with the software painter at 540 x 960, timed on the thread's CPU clock. Counters: the median
// frame in ms, of it the drawing, the median per ball in ns (flat in N when no part grows faster
// than the balls), and the popups (live or waiting switched off) and cash bodies while measured.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/SceneLoader.h"
#include "game/bumpers/Shooter.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "game/field/Ball.h"
#include "game/field/Level.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateReader.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/EventSystem.h"
#include "platform/window/OffscreenFrame.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr size_t kCashBodies = 200;
constexpr int kNails = 18;

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void WriteRecord(const fs::path& dir, const std::string& name, const std::string& json) {
    std::ofstream(dir / (name + ".json")) << json;
}

struct BusyGame {
    fs::path saves;
    std::unique_ptr<platform::Runtime> runtime;
    Level* level = nullptr;
    Manager* manager = nullptr;
    std::vector<platform::Ref<Ball>> balls;
    std::mt19937 rng{11};
    bool loaded = false;

    BusyGame() {
        platform::Resources::SetRoot(CASHFALL_ASSET_DIR);
        saves = fs::temp_directory_path() / ("cashfall-bench-frame-" + std::to_string(::getpid()));
        fs::remove_all(saves);
        fs::create_directories(saves);
        // Every nail unlocked and holding a bumper of a different number.
        WriteRecord(saves, "Manager",
                    R"({"CurrentMoney":0,"BumperCountLevel":19,"BallNumberLevel":1,"ShotSpeedLevel":1,)"
                    R"("UnlockBumperBoxCount":18,"UnlockShooterCount":2,"LevelIndex":0,"TotalMoney":0})");
        WriteRecord(saves, "Level", R"({"ShotInterval":3.0,"MoneyObjectCount":0})");
        for (int i = 0; i < kNails; ++i) {
            WriteRecord(saves, "Nail_" + std::to_string(i), "{\"Nail_" + std::to_string(i) + "\":true}");
            WriteRecord(saves, "Bumper_" + std::to_string(i),
                        R"({"Position":{"x":0.0,"y":0.0,"z":0.0},"CurrentNumber":)" + std::to_string(2 << (i % 6)) + "}");
        }
        platform::Random::Seed(5);
        runtime = std::make_unique<platform::Runtime>();
        runtime->Inputs().SetScreenSize(540, 960);
        runtime->AddSystem(std::make_unique<platform::EventSystem>());
        runtime->SetSaveStore(std::make_unique<platform::SaveStore>(saves));
        loaded = Load();
        if (!loaded) return;
        // A press anywhere starts play; the level is never completed (its goal is out of reach).
        runtime->Inputs().Push({platform::InputEvent::Type::PointerDown, {270, 500}});
        runtime->Frame(kFrame);
        runtime->Inputs().Push({platform::InputEvent::Type::PointerUp, {270, 500}});
        runtime->Frame(kFrame);
        for (platform::SceneObject* root : RootsOf(*runtime))
            if (!level) level = root->GetBehaviourInChildren<Level>();
        loaded = level != nullptr;
    }

    static std::vector<platform::SceneObject*> RootsOf(platform::Runtime& rt) {
        std::vector<platform::SceneObject*> out;
        for (auto& r : rt.MainScene().Roots()) out.push_back(r.get());
        return out;
    }

    // The scene with a tuning record whose goal cannot be reached, handed to the manager before
    // it is created, as the balance simulator does.
    bool Load() {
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
                m->Object().SetActive(true);
                manager = m;
            }
        return manager != nullptr;
    }

    ~BusyGame() {
        if (runtime && runtime->Store()) runtime->Store()->WaitIdle();
        balls.clear();
        runtime.reset();
        fs::remove_all(saves);
    }

    // Live balls: those not yet at the goal. Untimed bookkeeping of the harness.
    size_t Prune() {
        std::erase_if(balls, [](const platform::Ref<Ball>& b) { return !b || !b->Object().ActiveSelf(); });
        return balls.size();
    }

    // Fires balls from the shooters, aimed at random points across the field, until `n` are live.
    void TopUp(size_t n) {
        std::vector<platform::SceneObject*> muzzles;
        for (auto& s : level->shooters())
            if (s && s->initPos && s->initPos->ActiveInHierarchy()) muzzles.push_back(s->initPos.Get());
        if (muzzles.empty()) return;
        std::uniform_real_distribution<float> x(-3.8f, 3.8f), y(-1.5f, 3.5f);
        platform::SceneObject* root = level->Object().FindPath("BallRoot");
        if (!root) return;
        for (size_t i = 0; balls.size() < n; ++i) {
            platform::SceneObject* muzzle = muzzles[i % muzzles.size()];
            platform::Vec3 from = muzzle->Position();
            platform::Vec3 to{x(rng), y(rng), from.z};
            level->CreateBall(from, (to - from).Normalized());
            if (root->ChildCount() == 0) return;
            Ball* made = root->Child(root->ChildCount() - 1)->GetBehaviour<Ball>();
            if (!made) return;
            balls.emplace_back(made);
        }
    }

    // The pile is kept at its cap of bodies: the oldest go first.
    void TrimCash() {
        size_t live = 0;
        const auto& cash = level->cashList();
        for (auto it = cash.rbegin(); it != cash.rend(); ++it)
            if (platform::Rigidbody2D* body = it->Get(); body && body->Object().ActiveSelf() && ++live > kCashBodies) {
                body->Object().SetActive(false);
                platform::Destroy(body->Object());
            }
    }

    size_t LiveCash() const {
        size_t n = 0;
        for (auto& c : level->cashList()) n += c && c->Object().ActiveSelf();
        return n;
    }

    size_t Popups() const {
        size_t n = 0;
        if (platform::SceneObject* r = manager->moneyTextRoot()) n += r->ChildCount();
        if (platform::SceneObject* r = manager->addNumberTextRoot()) n += r->ChildCount();
        return n;
    }
};

// False, with the benchmark skipped, when the game scene did not load.
bool Loaded(const BusyGame& game, benchmark::State& state) {
    if (game.loaded) return true;
    state.SkipWithError("the game scene did not load");
    for (auto _ : state) {}
    return false;
}

void BM_GameFrame(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    BusyGame game;
    if (!Loaded(game, state)) return;
    platform::OffscreenFrame frame(540, 960);
    double drawMs = 0;
    auto step = [&] {
        game.Prune();
        game.TrimCash();
        double t0 = ThreadMs();
        game.TopUp(n);
        game.runtime->Frame(kFrame);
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
    ->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)
    ->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The game's own 3D physics step with N live balls made by Level::CreateBall, in the game scene
// with its bumpers, goal and their callbacks: the main world's step alone, on the thread's CPU
// clock, to set beside physics_field's raw step at the same N. The runtime's automatic stepping
// is off; each frame runs the behaviours' physics-step calls, then the 3D step is timed and the
// cash pile's 2D world is stepped untimed.
void BM_GamePhysicsStep(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    BusyGame game;
    if (!Loaded(game, state)) return;
    platform::Runtime& rt = *game.runtime;
    platform::Scene& scene = rt.MainScene();
    const float dt = rt.FixedDeltaTime();
    rt.SetAutoSimulation(false);
    auto step = [&] {
        game.Prune();
        game.TrimCash();
        game.TopUp(n);
        rt.Frame(dt);
        double t0 = ThreadMs();
        platform::PhysicsWorld::Of(scene).Step(dt);
        double t = ThreadMs() - t0;
        platform::PhysicsWorld2D::Of(scene).Step(dt);
        return t;
    };
    for (int i = 0; i < 180; ++i) step();
    std::vector<double> ms;
    for (auto _ : state) {
        double t = step();
        state.SetIterationTime(t / 1e3);
        ms.push_back(t);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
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
    BusyGame game;
    if (!Loaded(game, state)) return;
    platform::OffscreenFrame frame(540, 960);
    for (auto _ : state) {
        for (int i = 0; i < 60 * 60; ++i) {
            game.Prune();
            game.TopUp(n);
            game.runtime->Frame(kFrame);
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
