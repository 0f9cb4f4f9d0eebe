// The desktop's command line, read with CLI11. The browser page passes its few flags through
// PageArguments instead, so this parser's code stays out of the page's download.
#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <utility>

#include "app/AutoplayPolicy.h"
#include "app/Options.h"
#include "game/economy/AdKeysXXX.h"

namespace app {

namespace {

// A range check lets NaN through (every comparison with it is false): numbers must be finite first.
const CLI::Validator kFinite(
    [](std::string& text) {
        double v = 0;
        try {
            size_t used = 0;
            // stod reads "nan" and "inf" without throwing, so those spellings reach the isfinite
            // test below instead of the catch.
            v = std::stod(text, &used);
        } catch (const std::exception&) {
            return std::string();  // not a number at all: the option's own conversion says so
        }
        // A CLI11 validator accepts by returning an empty string; other text becomes the error
        // message.
        return std::isfinite(v) ? std::string() : "Value " + text + " is not a finite number";
    },
    "FINITE");

// The options read after parsing, beyond their values in Options.
struct Given {
    // These pointers are kept for count(), which tells an option that was typed from one left at
    // its default, something the value in Options cannot show. The CLI::App owns the options, so
    // the pointers are good for as long as it lives.
    CLI::Option* saveDir = nullptr;
    CLI::Option* scene = nullptr;
    CLI::Option* bot = nullptr;
    CLI::Option* devAdUnits = nullptr;
    // Stays text through parsing; Refusal turns it into the two sides stored in Options.
    std::string size;
};

// The options are bound by reference to the fields of `o` and `given`, which are filled during
// cli.parse, so both objects must outlive the parse.
void AddRunOptions(CLI::App& cli, Options& o, Given& given) {
    cli.add_flag("--headless", o.headless, "Run without a display, GPU or sound card: software frames, 1/60 s per frame");
    auto* frames = cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::Range(1, 100000000));
    // Giving both --frames and --seconds is a parse error, so a run has at most one of these two
    // limits.
    cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time")->check(kFinite & CLI::Range(0.001, 1e6))->excludes(frames);
    cli.add_option("--seed", o.seed, "Seed of the random numbers (default 1)");
    given.saveDir = cli.add_option("--save-dir", o.saveDir, "Folder of the save records (default: the user's data folder)");
    cli.add_option("--input-script", o.inputScript, "Replay timed pointer and key events from FILE")->check(CLI::ExistingFile);
    cli.add_option("--record-input", o.recordInput, "Record the window session's pointer and key events to FILE, in the --input-script format");
    cli.add_option("--screenshot", o.screenshot, "Write the last frame to FILE.png");
    cli.add_option("--report", o.report, "Write a JSON report of the run to FILE.json");
    given.scene = cli.add_option("--scene", o.scene, "Scene template to run, by resource path under assets/ (\"demo\": the demo scene)");
    cli.add_flag("--keep-running-unfocused", o.keepRunningUnfocused,
                 "Window: keep playing while another window has the focus (default: pause)");
    cli.add_flag("--software", o.software, "Draw the window frames in memory with the software painter of headless runs");
    cli.add_flag("--autoplay", o.autoplay, "A bot plays the game through pointer events, as a player's finger would");
}

void AddSimulatorOptions(CLI::App& cli, Options& o, Given& given) {
    auto* simulate = cli.add_option("--simulate-levels", o.simulateLevels,
                   "Balance simulator: the bot plays N levels headless on a fresh save folder, as fast as possible, "
                   "then writes balance.csv and balance.png")
        ->check(CLI::Range(1, 1000));
    std::vector<std::string> bots = AutoplayPolicy::Names();
    std::string botHelp = "Policy of the bot for --autoplay and the simulator:";
    for (const auto& b : bots) botHelp += " " + b;
    botHelp += std::string(" (default ") + AutoplayPolicy::kDefault + "); with --simulate-levels also \"all\": each plays on its own fresh save folder, in parallel";
    // Added after the help text has listed the policies, since "all" is described there
    // separately. The membership check accepts it with or without the simulator; Refusal turns it
    // down when no levels are to be simulated.
    bots.push_back("all");
    given.bot = cli.add_option("--bot", o.bot, botHelp)->check(CLI::IsMember(bots));
    // The simulator's own options mean nothing without it: refused, rather than starting the window.
    cli.add_option("--simulate-minutes", o.simulateMinutes, "Game-time limit of the simulator in minutes (default 240)")
        ->check(kFinite & CLI::Range(0.01, 100000.0))
        ->needs(simulate);
    cli.add_option("--tuning", o.tuning, "Simulator: tuning record FILE.json to play instead of the scene's")
        ->check(CLI::ExistingFile)
        ->needs(simulate);
    cli.add_option("--balance-dir", o.balanceDir,
                   "Simulator: folder for balance.csv and balance.png, made if missing (default .)")
        ->needs(simulate);
    cli.add_flag("--simulate-draw", o.simulateDraw, "Simulator: draw every frame, so frame times include drawing")
        ->needs(simulate);
}

void AddDevelopmentOptions(CLI::App& cli, Options& o, Given& given) {
    // The flag is registered in release builds too, so that Refusal can answer it with its own
    // message rather than the parser reporting an unknown option.
    given.devAdUnits = cli.add_flag("--dev-ad-units", o.devAdUnits,
                                    "Development builds: give the game the ad sandbox's ad units, so its banner, test ad "
                                    "and revenue events can be tried (see docs/ads.md)");
    cli.add_option("--stress-balls", o.stressBalls,
                   "Development: keep N balls alive in the level, fired from its shooters as the frame benchmarks do, "
                   "to measure frames under load")
        ->check(CLI::Range(1, 100000));
    cli.add_option("--size", given.size,
                   "Shape of the picture, WxH: the headless frame in pixels (default 540x960, the phone the "
                   "screenshots compare at), or the window's first size");
}

// Why an output file cannot be written where it is named (empty: it can, or none is named).
std::string BadPath(const std::string& flag, const std::string& file, const char* ext) {
    // An empty name stands for an output that was not asked for.
    if (file.empty()) return {};
    std::filesystem::path p(file);
    // The comparison is exact, case included: "shot.png" passes for --screenshot, "shot.PNG" does
    // not.
    if (p.extension() != ext) return flag + ": " + file + " does not end in " + ext + " (see --help)";
    auto parent = p.parent_path();
    // A bare name such as "shot.png" has an empty parent and means the current folder;
    // is_directory would be false for that empty path, so it is skipped. For "out/shot.png" the
    // folder "out" must already exist.
    if (!parent.empty() && !std::filesystem::is_directory(parent))
        return flag + ": folder " + parent.string() + " does not exist";
    return {};
}

// What the parsed options cannot mean together (empty: nothing); takes the --size into `o`.
std::string Refusal(Options& o, const Given& given) {
    // An empty name would quietly mean the player's own save folder.
    if (given.saveDir->count() > 0 && o.saveDir.empty()) return "--save-dir: the folder name is empty (see --help)";
    // ParseSize is called for its effect as well as its result: it receives the width and height
    // of `o` to fill. Without --size the call is skipped and they keep their defaults.
    if (!given.size.empty() && !ParseSize(given.size, o.screenWidth, o.screenHeight))
        return "--size: " + given.size + " is not WxH with each side from " + std::to_string(Options::kMinSide) + " to " +
               std::to_string(Options::kMaxSide) + " (see --help)";
    if (given.devAdUnits->count() > 0 && !AdKeysXXX::DevelopmentBuild())
        return "--dev-ad-units: not available in a release build";
    // Must stand apart from the next check: "--autoplay --bot all" names a player and would pass
    // that one.
    if (o.bot == "all" && o.simulateLevels <= 0)
        return "--bot: \"all\" plays every policy in the simulator and needs --simulate-levels (see --help)";
    // Tests count() rather than the value, so naming the default policy explicitly is refused as
    // well.
    if (given.bot->count() > 0 && !o.autoplay && o.simulateLevels <= 0)
        return "--bot: picks the player of --autoplay or --simulate-levels, and neither is given (see --help)";
    if (std::string why = BadPath("--screenshot", o.screenshot, ".png"); !why.empty()) return why;
    return BadPath("--report", o.report, ".json");
}

}  // namespace

// Parses in two stages: CLI11 checks each option and the needs/excludes links, then Refusal checks
// what depends on combinations, the build or the disk. Help and parse errors return nullopt with
// exitCode set; otherwise Finish receives the options and the refusal text, empty when there is
// none.
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode) {
    Options o;
    Given given;
    CLI::App cli{"Cashfall: shoot numbered balls through bumpers and turn them into cash."};
    AddRunOptions(cli, o, given);
    AddSimulatorOptions(cli, o, given);
    AddDevelopmentOptions(cli, o, given);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so its handler must come first, or --help would be
        // reported as an error with code 2. Here exit prints the help and returns 0.
        exitCode = cli.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        // Printed here instead of through cli.exit, which would return CLI11's own error codes;
        // every other parse failure gives 2.
        std::cerr << "cashfall: " << e.what() << " (see --help)\n";
        exitCode = 2;
        return std::nullopt;
    }
    o.sceneGiven = given.scene->count() > 0;
    // A separate statement because Refusal writes the size into `o`: as an argument beside
    // std::move(o) it could run after the move, the order of arguments being unspecified.
    const std::string why = Refusal(o, given);
    return Finish(std::move(o), why, exitCode);
}

}  // namespace app
