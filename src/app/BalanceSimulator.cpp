/*
 * Plays a new game with one autoplay policy at a fixed frame time and records how long each level
 * takes. Run first settles the output folder, the tuning record, the save folder and the scene,
 * then hands the prepared setup to Simulate. That steps frames until enough levels are completed
 * or a limit is reached, copies the recorder's data into members, and writes the CSV, the plot and
 * a summary. The report is built from those members afterwards, and only when the simulation
 * succeeded.
 */
#include "app/BalanceSimulator.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>

#include "app/AutoplayBot.h"
#include "app/BalancePlot.h"
#include "app/GameReport.h"
#include "app/HostFrame.h"
#include "app/RunReport.h"
#include "app/RunSetup.h"
#include "app/SceneLoader.h"
#include "game/economy/AwayEarnings.h"
#include "game/economy/Manager.h"
#include "game/economy/PlayerData.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateReader.h"
#include "platform/save/SaveStore.h"
#include "platform/window/OffscreenFrame.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// A new empty folder for the save records of one simulation.
bool FreshFolder(fs::path& folder, std::string& error) {
    // mkdtemp creates the folder and replaces the six X characters in place, so the pattern has to
    // be a writable string and holds the folder's name afterwards.
    std::string pattern = (fs::temp_directory_path() / "cashfall-balance-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot create a save folder under " + fs::temp_directory_path().string();
        return false;
    }
    folder = pattern;
    return true;
}

std::shared_ptr<PlayerData> LoadTuning(const std::string& file, std::string& error) {
    auto json = platform::Resources::LoadJsonFile(file, error);
    if (!json) return nullptr;
    std::shared_ptr<PlayerData> data = PlayerData::FromJson(*json, file, error);
    // A null record that came without a message still gets one, so the caller never prints an
    // empty reason.
    if (!data && error.empty()) error = file + ": not a tuning record";
    return data;
}

// Copies the scene into the runtime. With a tuning record, the game manager takes it before it
// is created: its object waits inactive in the copy until the record is handed over.
bool LoadScene(const std::string& scene, const std::shared_ptr<PlayerData>& tuning, std::string& error) {
    const std::string resource = SceneLoader::Resolve(scene);
    auto json = platform::Resources::LoadJson(resource, &error);
    if (!json) {
        if (error.empty()) error = "scene " + resource + " not found under " + platform::Resources::Root().string();
        return false;
    }
    std::unique_ptr<platform::SceneObject> tree = platform::TemplateReader::Read(*json, resource + ".json", error);
    if (!tree) {
        if (error.empty()) error = "scene " + resource + ".json cannot be read";
        return false;
    }
    std::vector<Manager*> managers = tree->GetBehavioursInChildren<Manager>(true);
    if (managers.empty()) {
        error = "scene " + resource + ".json has no game manager to play";
        return false;
    }
    // The simulator measures play alone: no earnings while away, whatever the save folder holds.
    for (AwayEarnings* away : tree->GetBehavioursInChildren<AwayEarnings>(true)) away->SetEnabled(false);
    // Path and active flag are noted before the object is switched off. The path finds the same
    // manager again in the copy, and the flag is restored once the record is in place, so a
    // manager that was inactive in the scene stays so.
    const std::string managerPath = managers.front()->Object().PathName();
    const bool wasActive = managers.front()->Object().ActiveSelf();
    if (tuning) managers.front()->Object().SetActive(false);
    // The tree stays a local template that is freed on return; the runtime plays this copy.
    // Changes made to the tree, such as the disabled earnings, have to come before this call to be
    // part of it.
    platform::SceneObject& copy = platform::Instantiate(*tree, nullptr);
    if (!tuning) return true;
    for (Manager* m : copy.GetBehavioursInChildren<Manager>(true)) {
        // When a scene holds several managers, the record goes to the one whose path matches the
        // first; the others are passed over.
        if (m->Object().PathName() != managerPath) continue;
        m->SetPlayerData(tuning);
        m->Object().SetActive(wasActive);
        return true;
    }
    error = "scene " + resource + ".json: the game manager was not copied";
    return false;
}

}  // namespace

bool BalanceSimulator::MakeOutputFolder(const std::string& dir) {
    std::error_code ec;
    const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
    fs::create_directories(folder, ec);
    // A path that exists but is no folder is turned into an error code as well, so the single
    // message below serves both cases.
    if (!ec && !fs::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec) return true;
    std::cerr << "cashfall: --balance-dir: cannot make the folder " << folder.string() << ": " << ec.message() << "\n";
    return false;
}

int BalanceSimulator::Run() {
    if (!MakeOutputFolder(_options.balanceDir)) return 2;
    std::string error;
    std::shared_ptr<PlayerData> tuning;
    // The file is loaded only when one was named. Otherwise the record stays null, and LoadScene
    // leaves the manager as the scene describes it.
    if (!_options.tuning.empty() && !(tuning = LoadTuning(_options.tuning, error))) {
        std::cerr << "cashfall: --tuning: " << error << "\n";
        return 2;
    }
    fs::path saves;
    // Marks a folder made here, which is deleted at the end; a folder named by the user is kept
    // together with its saves.
    bool ownFolder = false;
    if (_options.saveDir.empty()) {
        if (!FreshFolder(saves, error)) {
            std::cerr << "cashfall: " << error << "\n";
            return 1;
        }
        ownFolder = true;
    } else {
        // A simulation starts a new game; it must not play on, or overwrite, someone's progress.
        saves = _options.saveDir;
        std::error_code ec;
        if (fs::exists(saves, ec) && !fs::is_empty(saves, ec)) {
            std::cerr << "cashfall: --save-dir: " << saves.string()
                      << " is not empty; the simulator starts a new game\n";
            return 2;
        }
        fs::create_directories(saves, ec);
        if (ec) {
            std::cerr << "cashfall: --save-dir: cannot create " << saves.string() << ": " << ec.message() << "\n";
            return 2;
        }
    }

    int code = 0;
    {
        // This block bounds the life of the setup: it is destroyed at the closing brace, before
        // the temporary save folder is removed.
        RunSetup::Settings settings;
        settings.seed = _options.seed;
        // No sound card is looked for: sound is mixed to nowhere, in step with the frames.
        settings.silentAudio = true;
        // Rows have to be kept here, because the CSV and the curves of the plot are made from
        // them.
        settings.recorder = RunSetup::Recorder::Rows;
        RunSetup setup(settings);
        platform::Runtime& runtime = setup.runtime();
        std::string why;
        const bool claimed = setup.ClaimSaves(saves, why);
        const bool loaded = claimed && LoadScene(_options.scene, tuning, error);
        // Taken after the load, so failures noted while the scene was being read are included.
        const auto failed = setup.TakeRequiredFailures();
        // A failed claim skips the load and leaves it false too, so the claim is tested first;
        // otherwise the message would blame the scene.
        if (!claimed) {
            std::cerr << "cashfall: --save-dir: " << why << "\n";
            code = 1;
        } else if (!loaded) {
            std::cerr << "cashfall: --scene: " << error << "\n";
            code = 2;
        } else if (!failed.empty()) {
            for (const auto& f : failed) std::cerr << "cashfall: " << f << "\n";
            code = 2;
        } else {
            code = Simulate(setup);
        }
        // The store is waited for while the runtime still exists and before its folder can be
        // deleted.
        if (runtime.Store()) runtime.Store()->WaitIdle();
        // A run that fell short or could not write its files leaves no report, and a failed report
        // turns a success into 1.
        if (code == 0 && !_options.report.empty() && !WriteReport(error)) {
            std::cerr << "cashfall: --report: " << error << "\n";
            code = 1;
        }
    }
    if (ownFolder) {
        std::error_code ec;
        fs::remove_all(saves, ec);
    }
    return code;
}

int BalanceSimulator::Simulate(RunSetup& setup) {
    platform::Runtime& rt = setup.runtime();
    platform::OpenAlOutput* silent = setup.silentAudio();
    // Relies on the recorder requested in Run's settings; a setup without one would leave nothing
    // to dereference.
    BalanceRecorder& recorder = *rt.FindSystem<BalanceRecorder>();
    std::unique_ptr<AutoplayPolicy> policy = AutoplayPolicy::Make(_options.bot);
    if (!policy) {
        std::cerr << "cashfall: --bot: no policy named \"" << _options.bot << "\"\n";
        return 2;
    }
    AutoplayBot bot(rt, std::move(policy));
    std::unique_ptr<platform::OffscreenFrame> frame;
    if (_options.simulateDraw) frame = std::make_unique<platform::OffscreenFrame>(setup.screen().width, setup.screen().height);
    const float dt = Options::kFrameTime;
    // Ten minutes make 600 game seconds; with a frame time of 0.02 s, for example, the frame limit
    // below would be 30000.
    const double limit = _options.simulateMinutes * 60;
    // Frames bound the run as well, so a game that stops its clock cannot keep it going forever.
    const double frameLimit = limit / static_cast<double>(dt);
    PeakFrameStats peak;
    HostFrame step;
    step.bot = &bot;
    if (silent) step.mixAudio = [silent](float seconds) { silent->Advance(seconds); };
    // The callback refers to the local frame, which outlives the loop that calls it. Without
    // drawing it stays unset.
    if (frame) step.draw = [&frame] { frame->Render(); };
    // A request of zero or less counts as one level, so the cast cannot turn a negative number
    // into a huge one.
    const size_t wanted = static_cast<size_t>(std::max(1, _options.simulateLevels));
    while (recorder.completions().size() < wanted && rt.Time() < limit &&
           static_cast<double>(_frames.Count()) < frameLimit) {
        const double ms = step.Step(rt, 0, dt);  // no input script
        _frames.Add(ms);
        // Pairs the frame's time with the ball count the recorder last saw, for the percentiles
        // read after the loop.
        peak.Add(recorder.ballsAlive(), ms);
    }
    // Copied before any file is written, so the completions can still be read when a write fails
    // or the run falls short.
    _completions = recorder.completions();
    _rows = recorder.rows();
    _peakBalls = recorder.peakBallsAlive();
    _peakMedian = peak.Percentile(0.5);
    _peakP99 = peak.Percentile(0.99);

    std::string error;
    const fs::path dir = _options.balanceDir.empty() ? fs::path(".") : fs::path(_options.balanceDir);
    const fs::path csv = dir / (_stem + ".csv"), png = dir / (_stem + ".png");
    // The plot is drawn only once the CSV is written, so the error text belongs to the first of
    // the two that failed.
    if (!WriteCsv(_rows, csv, error) || !BalancePlot::Write(_rows, _completions, png, error)) {
        std::cerr << "cashfall: --balance-dir: " << error << "\n";
        return 1;
    }

    std::cout << "Balance simulation (" << bot.policy().Name() << " player): " << _completions.size() << " of "
              << wanted << " levels in " << RunReport::Rounded(rt.Time() / 60) << " game minutes (" << _frames.Count()
              << " frames)\n";
    for (const auto& c : _completions)
        std::cout << "  level " << c.level << " (index " << c.levelIndex << "): " << RunReport::Rounded(c.seconds / 60)
                  << " min\n";
    std::cout << "  peak balls alive " << _peakBalls << ", frame ms at the peak: median " << RunReport::Rounded(_peakMedian)
              << ", p99 " << RunReport::Rounded(_peakP99) << (frame ? " (with drawing)" : " (without drawing)") << "\n";
    std::cout << "  wrote " << csv.string() << " and " << png.string() << "\n";
    // Checked last, so a run that fell short still leaves its CSV, plot and summary to look at.
    if (_completions.size() < wanted) {
        std::cerr << "cashfall: the game-time limit of " << _options.simulateMinutes << " minutes passed after "
                  << _completions.size() << " of " << wanted << " levels\n";
        return 1;
    }
    return 0;
}

bool BalanceSimulator::WriteCsv(const std::vector<BalanceRecorder::Row>& rows, const fs::path& file,
                                std::string& error) {
    std::ofstream out(file);
    // The header follows the order of the fields written below. The level counts up in order of
    // play, while the index may repeat. Rows are not evenly spaced in time, since a completion
    // adds one between the regular samples.
    out << "game_seconds,level,level_index,money,total_money,purchases\n";
    for (const auto& r : rows)
        out << RunReport::Rounded(r.time) << "," << r.level << "," << r.levelIndex << "," << r.money << "," << r.totalMoney << ","
            << r.purchases << "\n";
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool BalanceSimulator::WriteReport(std::string& error) const {
    // The peak figures come from members that Simulate fills, so it has to run first. The drawn
    // entry tells whether the frame times include drawing, without which two reports cannot be
    // compared.
    nlohmann::ordered_json report = RunReport::Base(_frames, _options.seed, SceneLoader::Resolve(_options.scene));
    report["peak"] = {{"balls_alive", _peakBalls},
                      {"frame_ms_median", RunReport::Rounded(_peakMedian)},
                      {"frame_ms_p99", RunReport::Rounded(_peakP99)},
                      {"drawn", _options.simulateDraw}};
    return RunReport::Write(report, _options.report, error);
}

}  // namespace app
