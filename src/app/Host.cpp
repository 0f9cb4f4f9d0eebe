#include "app/Host.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/AutoplayBot.h"
#include "app/BalanceRecorder.h"
#include "app/GameReport.h"
#include "app/HostFrame.h"
#include "app/InputScript.h"
#include "app/RunReport.h"
#include "app/RunSetup.h"
#include "app/SceneLoader.h"
#include "app/StressBalls.h"
#include "platform/ads/Ads.h"
#include "platform/core/Log.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/core/Runtime.h"
#include "platform/resources/Resources.h"
#include "platform/save/SaveStore.h"
#include "platform/window/OffscreenFrame.h"
#include "platform/window/Window.h"

namespace app {

namespace {
// A long stall (a debugger, a dragged window) counts as this much time, not more.
constexpr float kMaxRealFrame = 0.1f;

// Minimised, unfocused or a hidden tab: game time and audio stand still. A frame of no time lets
// the scene take in the pause (show it, and commit what it keeps) before the host stops stepping.
void SetPaused(platform::Runtime& rt, bool paused) {
    rt.Inputs().SetFocused(!paused);
    if (paused) {
        platform::AudioOutput::PauseAll();
        rt.Frame(0);
    } else {
        platform::AudioOutput::ResumeAll();
    }
}
}  // namespace

struct Host::State {
    std::unique_ptr<RunSetup> setup;
    std::optional<InputScript> script;
    std::unique_ptr<AutoplayBot> bot;
    std::unique_ptr<StressBalls> stress;
    // The scene's file being read, then the scene read from it, until it is placed.
    std::unique_ptr<SceneLoader> reading;
    std::unique_ptr<platform::SceneObject> scene;
};

Host::Host(Options options) : _options(std::move(options)), _state(std::make_unique<State>()) {}

Host::~Host() = default;

int Host::Prepare() {
    if (int code = PrepareRun()) return code;
    for (bool done = false; !done;)
        if (int code = ReadScene(std::chrono::steady_clock::duration::max(), done)) return code;
    return PlaceScene();
}

int Host::PrepareRun() {
    std::string error;
    if (!_options.inputScript.empty()) {
        _state->script = InputScript::Load(_options.inputScript, error);
        if (!_state->script) {
            std::cerr << "cashfall: --input-script: " << error << "\n";
            return 2;
        }
    }
    RunSetup::Settings settings;
    settings.seed = _options.seed;
    // Headless runs look for no sound card: sound is mixed to nowhere, in step with the frames.
    settings.silentAudio = _options.headless;
    settings.soundDeviceLater = _page;
    settings.screen = {_options.screenWidth, _options.screenHeight};
    // The recorder walks the level every frame, and only the run report reads it: a run without
    // one (a player's game, the browser's, autoplay alone) does not pay for it.
    if (!_options.report.empty()) settings.recorder = RunSetup::Recorder::Totals;
    _state->setup = std::make_unique<RunSetup>(settings);
    platform::Runtime& rt = _state->setup->runtime();
    if (_options.autoplay) _state->bot = std::make_unique<AutoplayBot>(rt, AutoplayPolicy::Make(_options.bot));
    if (_options.stressBalls > 0) _state->stress = std::make_unique<StressBalls>(rt, static_cast<size_t>(_options.stressBalls));

    std::filesystem::path saves = _options.saveDir.empty() ? platform::SaveStore::DefaultFolder()
                                                           : std::filesystem::path(_options.saveDir);
    std::error_code ec;
    std::filesystem::create_directories(saves, ec);
    if (ec) {
        std::cerr << "cashfall: --save-dir: cannot create " << saves.string() << ": " << ec.message() << "\n";
        return 2;
    }
    if (std::string why; !_state->setup->ClaimSaves(saves, why)) {
        std::cerr << "cashfall: " << why << "; close the other game first, or give --save-dir\n";
        return 1;
    }
    // A folder named on the command line that cannot take a record would lose all progress.
    if (std::string why; !rt.Store()->CanHoldRecords(why)) {
        if (!_options.saveDir.empty()) {
            std::cerr << "cashfall: --save-dir: " << saves.string() << " cannot hold save records: " << why << "\n";
            return 2;
        }
        platform::Log::Error("save folder " + saves.string() + " cannot hold save records: " + why +
                             "; progress is kept in memory only");
    }
    if (_options.devAdUnits) platform::Ads::UseDevelopmentAdUnits();
    return 0;
}

int Host::ReadScene(std::chrono::steady_clock::duration budget, bool& done) {
    if (!_state->reading) {
        _sceneRun = SceneLoader::Resolve(_options.scene);
        _state->reading = std::make_unique<SceneLoader>(_options.scene);
    }
    done = _state->reading->Step(budget);
    if (!done) return 0;
    std::string error;
    _state->scene = _state->reading->Take(error);
    _state->reading.reset();
    if (!_state->scene) {
        // A window started without --scene shows the demo while the game scene is not installed;
        // a named scene, a headless run and a game scene that is there but broken stop here.
        if (_options.sceneGiven || _options.headless || platform::Resources::Find(_options.scene, {".json"})) {
            std::cerr << "cashfall: --scene: " << error << "\n";
            return 2;
        }
        platform::Log::Warning("No game scene (" + error + "); showing the demo scene");
        std::string demoError;
        _sceneRun = SceneLoader::kDemo;
        _state->scene = SceneLoader::Read(SceneLoader::kDemo, demoError);
        if (!_state->scene) {
            std::cerr << "cashfall: " << demoError << "\n";
            return 2;
        }
    }
    return 0;
}

int Host::PlaceScene() {
    SceneLoader::Place(*_state->scene);
    _state->scene.reset();
    // The scene is there, but a file it cannot run without (its tuning record) is not.
    if (auto failed = _state->setup->TakeRequiredFailures(); !failed.empty()) {
        for (const auto& f : failed) std::cerr << "cashfall: " << f << "\n";
        return 2;
    }
    return 0;
}

int Host::Run() {
    // Where a page runs the frames (a browser), the game is set up inside them (RunPage); a
    // build made for a page has no other host.
    if constexpr (platform::Shell::kPageOnly) {
        return RunPage(*platform::Shell::CurrentPage());
    } else if (platform::Shell::Page* page = platform::Shell::CurrentPage(); page && !_options.headless) {
        return RunPage(*page);
    }
    if (int code = Prepare()) return code;
    int code = _options.headless ? RunHeadless() : RunWindow();
    if (code) return code;
    std::string error;
    if (!_options.report.empty() && !WriteReport(error)) {
        std::cerr << "cashfall: --report: " << error << "\n";
        return 1;
    }
    return 0;
}

int Host::RunHeadless() {
    platform::Runtime& rt = _state->setup->runtime();
    platform::OffscreenFrame frame(_state->setup->screen().width, _state->setup->screen().height);
    if (!frame.Valid()) return 1;
    int frames = _options.FrameLimit().value_or(Options::kDefaultHeadlessFrames);
    const float dt = Options::kFrameTime;
    HostFrame step = Step();
    if (platform::OpenAlOutput* silent = _state->setup->silentAudio())
        step.mixAudio = [silent](float seconds) { silent->Advance(seconds); };
    step.draw = [&frame] { frame.Render(); };
    for (int i = 0; i < frames; ++i) _frames.Add(step.Step(rt, static_cast<double>(i + 1) * dt, dt));
    const bool saved = SavesWritten();
    std::string error;
    if (!_options.screenshot.empty() && !frame.WritePng(_options.screenshot, &error)) {
        std::cerr << "cashfall: --screenshot: " << error << "\n";
        return 1;
    }
    return saved ? 0 : 1;
}

int Host::RunWindow() {
    platform::Runtime& rt = _state->setup->runtime();
    platform::Window window;
    platform::Window::Settings settings;
    settings.software = _options.software;
    settings.width = _options.screenWidth;
    settings.height = _options.screenHeight;
    settings.pauseWhenUnfocused = !_options.keepRunningUnfocused;
    std::string error;
    if (!window.Open(settings, error)) {
        std::cerr << "cashfall: " << error << " (try --headless)\n";
        return 1;
    }
    std::ofstream record;
    auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    if (!_options.recordInput.empty()) {
        record.open(_options.recordInput);
        if (!record) {
            std::cerr << "cashfall: --record-input: cannot write " << _options.recordInput << "\n";
            return 2;
        }
        record << "# Cashfall input recording: seconds event x y | key\n";
        window.SetEventListener([&](const platform::InputEvent& e) { record << InputScript::Format(elapsed(), e) << "\n"; });
    }
    window.SetBackgroundListener([&rt] {
        if (rt.Store()) rt.Store()->WaitIdle();
    });
    // The window's frames advance the game by their real length, not by 1/60 s: --seconds counts
    // the game time played, and only --frames counts frames.
    const std::optional<double> seconds = _options.seconds;
    const std::optional<int> limit = seconds ? std::nullopt : _options.FrameLimit();
    auto last = std::chrono::steady_clock::now();
    bool paused = false;
    HostFrame step = Step();
    step.draw = [&window] { window.Render(); };
    while ((!limit || _frames.Count() < static_cast<std::uint64_t>(*limit)) && (!seconds || rt.Time() < *seconds)) {
        if (!window.PumpEvents(rt.Inputs())) break;
        auto now = std::chrono::steady_clock::now();
        float real = std::min(kMaxRealFrame, std::chrono::duration<float>(now - last).count());
        last = now;
        // While paused, the picture of the paused scene is drawn until the player comes back.
        if (window.Paused() != paused) {
            paused = window.Paused();
            SetPaused(rt, paused);
        }
        if (paused) {
            window.Render();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        _frames.Add(step.Step(rt, elapsed(), real));
        // Without vertical sync (virtual displays) the loop would spin: keep to 60 frames a second.
        std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
    }
    if (!_options.screenshot.empty() && !window.WritePng(_options.screenshot, error)) {
        std::cerr << "cashfall: --screenshot: " << error << "\n";
        return 1;
    }
    return SavesWritten() ? 0 : 1;
}

// The browser: the page's canvas is the window. The page calls the frames at its display refresh
// and none while the tab is hidden; being hidden pauses game time and sound, and writes the saves,
// which the page then keeps in IndexedDB. This never returns: the page runs the frames.
// The set-up takes the first frames, one step each (the run with its save folder, the scene read
// from its file over several frames, the scene placed, the canvas's drawing context, a first
// drawing of one quad), so the page gets its thread
// back between them: the loading screen shows each step and no single task holds the page for the
// whole start. The sound device waits for the player's first touch.
int Host::RunPage(platform::Shell::Page& page) {
    _page = true;
    platform::Window window;
    bool soundOpen = false;
    bool hidden = false;
    int setUp = 0;
    constexpr int kSetUpSteps = 5;
    // The scene's file is read this long a frame, over as many frames as it takes.
    constexpr auto kReadPerFrame = std::chrono::milliseconds(10);
    // The first frames' text, laid out from glyphs not drawn before, takes this long a frame at most.
    constexpr auto kGlyphsPerFrame = std::chrono::milliseconds(8);
    bool shown = false;
    // One frame's part of the set-up; false where the game cannot start (the page says why).
    auto startStep = [&]() -> bool {
        bool done = true;
        int code = 0;
        switch (setUp) {
            case 0: code = PrepareRun(); break;
            case 1: code = ReadScene(kReadPerFrame, done); break;
            case 2: code = PlaceScene(); break;
            case 3: {
                platform::Window::Settings settings;
                settings.software = _options.software;
                // The address bar or the browser's own panels take the focus from a page still in view.
                settings.pauseWhenUnfocused = false;
                std::string error;
                if (!window.Open(settings, error)) {
                    std::cerr << "cashfall: " << error << "\n";
                    page.ShowError("Cashfall cannot draw in this browser: " + error);
                    return false;
                }
                // Until a frame has drawn all its text, each makes new glyphs for a while only;
                // the loading screen stays up over the frames that left some out.
                window.LimitNewGlyphs(kGlyphsPerFrame);
                page.UseDevice();
                page.SetVisibilityListener([&](bool nowHidden) {
                    platform::Runtime& rt = _state->setup->runtime();
                    if (nowHidden != hidden) {
                        hidden = nowHidden;
                        SetPaused(rt, hidden);
                    }
                    if (nowHidden && rt.Store()) rt.Store()->WaitIdle();
                });
                break;
            }
            default: window.RenderWarmUp(); break;
        }
        if (code) {
            page.ShowError("Cashfall could not start (error " + std::to_string(code) +
                           "; the browser's console says why). Reload the page to try again.");
            return false;
        }
        if (done) page.ShowSetUp(++setUp, kSetUpSteps);
        return true;
    };
    // The recent frames' times, for the figures the page publishes beside the whole run's.
    constexpr size_t kRecent = 240;
    std::vector<double> recent;
    long frames = 0;
    int peakBalls = 0;
    auto started = std::chrono::steady_clock::now();
    auto last = started;
    HostFrame step;
    page.ShowSetUp(0, kSetUpSteps);
    page.RunFrames([&] {
        if (setUp < kSetUpSteps) {
            if (!startStep()) page.StopFrames();
            if (setUp == kSetUpSteps) {
                step = Step();
                step.draw = [&window] { window.Render(); };
                started = last = std::chrono::steady_clock::now();
            }
            return;
        }
        platform::Runtime& rt = _state->setup->runtime();
        // The loads the scene asked for (its sounds) run a few milliseconds a frame once the
        // first frame is shown, not all at once before it.
        if (shown) platform::Resources::RunQueuedLoads(std::chrono::milliseconds(6));
        window.PumpEvents(rt.Inputs());
        // The sound device opens in the frame after the player's first release of a touch or
        // button, or first key: the browser lets sound start once the page has had one.
        if (!soundOpen) {
            using Type = platform::InputEvent::Type;
            const auto& events = rt.Inputs().FrameEvents();
            soundOpen = std::any_of(events.begin(), events.end(),
                                    [](const platform::InputEvent& e) { return e.type == Type::PointerUp || e.type == Type::KeyDown; });
            if (soundOpen) _state->setup->OpenSoundDevice();
        }
        auto now = std::chrono::steady_clock::now();
        float real = std::min(kMaxRealFrame, std::chrono::duration<float>(now - last).count());
        last = now;
        if (hidden || window.Paused()) return;
        if (frames > 0 && !shown) {
            // The first frame left some text out: the game stands still and its picture is drawn
            // again, with more of its glyphs each time, under the loading screen.
            window.Render();
        } else {
            double ms = step.Step(rt, std::chrono::duration<double>(now - started).count(), real);
            _frames.Add(ms);
            page.PersistSaves();
            if (recent.size() < kRecent) recent.push_back(ms);
            else recent[static_cast<size_t>(frames) % kRecent] = ms;
            ++frames;
        }
        if (!shown && window.FrameComplete()) {
            shown = true;
            window.LimitNewGlyphs(std::nullopt);
            page.FirstFrameShown();
        }
        if (frames % 30 == 0) {
            BalanceRecorder::Snapshot game = BalanceRecorder::Take(rt);
            peakBalls = std::max(peakBalls, game.ballsAlive);
            FrameStats recentStats;
            for (double v : recent) recentStats.Add(v);
            page.Publish({{"frames", static_cast<double>(frames)},
                          {"medianMs", recentStats.Percentile(0.5)},
                          {"p99Ms", recentStats.Percentile(0.99)},
                          {"runMedianMs", _frames.Percentile(0.5)},
                          {"runP99Ms", _frames.Percentile(0.99)},
                          {"ballsAlive", game.ballsAlive},
                          {"peakBalls", peakBalls},
                          {"money", game.money},
                          {"bumpers", game.bumpers},
                          {"levelIndex", game.levelIndex},
                          {"loadsPending", static_cast<double>(platform::Resources::LoadsPending())}});
        }
    });
    // Not reached: the page runs the frames from here on.
    return 0;
}

HostFrame Host::Step() const {
    HostFrame step;
    if (_state->script) step.script = &*_state->script;
    step.bot = _state->bot.get();
    step.stress = _state->stress.get();
    return step;
}

bool Host::SavesWritten() const {
    platform::SaveStore* store = _state->setup->runtime().Store();
    if (!store) return true;
    const std::vector<std::string> lost = store->Unwritten();
    if (lost.empty()) return true;
    std::string names;
    for (const std::string& name : lost) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    std::cerr << "cashfall: the save folder " << store->Folder().string() << " could not take every record; lost: "
              << names << "\n";
    return false;
}

bool Host::WriteReport(std::string& error) const {
    nlohmann::ordered_json report = RunReport::Base(_frames, _options.seed, _sceneRun);
    report["game_seconds"] = RunReport::Rounded(_state->setup->runtime().Time());
    return RunReport::Write(report, _options.report, error);
}

}  // namespace app
