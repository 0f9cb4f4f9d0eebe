/*
 * Plays each named policy in a forked child process and gathers the outcomes in the parent. Run
 * checks the folders, makes one result entry per policy and keeps as many children going as there
 * are cores. A child simulates, then sends its completions as text through a pipe; the parent
 * reads that pipe to its end before it collects the exit status. The index kept in Child leads
 * back to the result entry, so the table and the plot follow the order of the names whatever the
 * timing.
 */
#include "app/BalanceComparison.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "app/AutoplayPolicy.h"
#include "app/BalanceSimulator.h"
#include "app/RunReport.h"
#include "app/StrategyPlot.h"

namespace app {

namespace fs = std::filesystem;

namespace {

struct Child {
    pid_t pid = -1;
    int pipe = -1;  // read end: the completions, one "level index seconds at" line each
    size_t result = 0;
};

// In the child: plays one policy, hands its completions to the parent and never returns.
[[noreturn]] void PlayInChild(Options options, const std::string& stem, const fs::path& printout, int pipe) {
    const int out = ::open(printout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // If the printout cannot be opened, the child still plays, writing to the output it inherited.
    if (out >= 0) {
        // The game's log goes to standard error: it lands in the printout too.
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::close(out);
    }
    BalanceSimulator sim(std::move(options), stem);
    const int code = sim.Run();
    std::ostringstream lines;
    // Seventeen significant digits bring a double through text and back unchanged.
    lines << std::setprecision(17);
    for (const auto& c : sim.Completions()) lines << c.level << " " << c.levelIndex << " " << c.seconds << " " << c.at << "\n";
    const std::string text = lines.str();
    // One write may take only part of the text, so the loop goes on from the first byte not yet
    // sent.
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(pipe, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // _exit leaves stream buffers unflushed, so both the C++ and the C output are pushed out by
    // hand first.
    std::cout.flush();
    std::fflush(stdout);
    ::_exit(code);
}

std::vector<BalanceRecorder::Completion> ReadCompletions(int pipe) {
    std::string text;
    char buffer[4096];
    // The read returns 0 only when no process holds the write end any more, which is why the
    // parent closes its own copy right after the fork.
    for (ssize_t n; (n = ::read(pipe, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    std::vector<BalanceRecorder::Completion> completions;
    std::istringstream in(text);
    BalanceRecorder::Completion c{};
    while (in >> c.level >> c.levelIndex >> c.seconds >> c.at) completions.push_back(c);
    return completions;
}

std::string Stem(const std::string& bot) { return std::string(BalanceSimulator::kStem) + "-" + bot; }

// Each policy starts a new game in a folder of its own under the one given, which must be empty.
bool SaveDirIsFree(const std::string& saveDir) {
    // Without a folder each simulator makes a temporary one for itself, so there is nothing to
    // check.
    if (saveDir.empty()) return true;
    std::error_code ec;
    if (fs::exists(saveDir, ec) && !fs::is_empty(saveDir, ec)) {
        std::cerr << "cashfall: --save-dir: " << saveDir << " is not empty; the simulator starts a new game\n";
        return false;
    }
    return true;
}

// Starts the child that plays `bot` for result `result`; false, said on stderr, when it cannot.
bool StartChild(const Options& base, const std::string& bot, size_t result, const fs::path& dir, std::vector<Child>& running) {
    Options options = base;
    options.bot = bot;
    // With a save folder "runs", the greedy player saves in runs/greedy, so the children never
    // share records.
    if (!base.saveDir.empty()) options.saveDir = (fs::path(base.saveDir) / options.bot).string();
    const std::string stem = Stem(options.bot);
    int fds[2];
    if (::pipe(fds) != 0) {
        std::cerr << "cashfall: cannot start the simulation of the " << options.bot << " player\n";
        return false;
    }
    // Text still buffered at the fork would be copied into the child and could come out twice.
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        PlayInChild(std::move(options), stem, dir / (stem + ".txt"), fds[1]);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        std::cerr << "cashfall: cannot start the simulation of the " << options.bot << " player\n";
        return false;
    }
    running.push_back({pid, fds[0], result});
    return true;
}

// Takes the child's completions and its exit status into `result`.
void FinishChild(const Child& child, BalanceComparison::Result& result, const fs::path& dir) {
    // The pipe is read to its end first, so a child never waits on a full pipe.
    result.completions = ReadCompletions(child.pipe);
    ::close(child.pipe);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    // A child ended by a signal has no exit status of its own and counts as 1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    std::cout << "  " << result.bot << " player: " << result.completions.size() << " levels"
              << (result.exitCode != 0 ? " (did not finish)" : "") << ", printout and log in "
              << (dir / (Stem(result.bot) + ".txt")).string() << "\n";
}

// Minutes per level, one column per player.
void PrintMinutes(const std::vector<BalanceComparison::Result>& results) {
    size_t levels = 0;
    // Players may have completed different numbers of levels: the longest list sets the number of
    // rows, and the shorter ones show a dash.
    for (const auto& r : results) levels = std::max(levels, r.completions.size());
    std::cout << "Minutes per level:\n  level";
    for (const auto& r : results) std::cout << std::setw(10) << r.bot;
    std::cout << "\n";
    for (size_t l = 0; l < levels; ++l) {
        std::cout << "  " << std::setw(5) << l + 1;
        for (const auto& r : results) {
            std::ostringstream cell;
            if (l < r.completions.size()) cell << RunReport::Rounded(r.completions[l].seconds / 60);
            else cell << "-";
            std::cout << std::setw(10) << cell.str();
        }
        std::cout << "\n";
    }
}

}  // namespace

int BalanceComparison::Run() {
    if (!BalanceSimulator::MakeOutputFolder(_options.balanceDir)) return 2;
    const fs::path dir = _options.balanceDir.empty() ? fs::path(".") : fs::path(_options.balanceDir);
    if (!SaveDirIsFree(_options.saveDir)) return 2;
    _results.clear();
    for (const std::string& name : AutoplayPolicy::Names()) _results.push_back({name, 0, {}});

    // The core count may be reported as 0. A limit of 0 would start no child, and the loop below
    // would then take the front of an empty list.
    const size_t parallel = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Child> running;
    size_t next = 0;
    int code = 0;
    std::cout << "Balance simulation of " << _results.size() << " players, " << std::min(parallel, _results.size())
              << " at a time\n"
              << std::flush;
    while (next < _results.size() || !running.empty()) {
        for (; next < _results.size() && running.size() < parallel; ++next)
            if (!StartChild(_options, _results[next].bot, next, dir, running)) return 1;
        // The oldest child is waited for even when a later one ends sooner. On two cores saver and
        // greedy start together, and value starts once saver has been collected. The entry is
        // copied because the erase would invalidate a reference to it.
        const Child child = running.front();
        running.erase(running.begin());
        Result& result = _results[child.result];
        FinishChild(child, result, dir);
        // The highest code wins: children ending with 0, 2 and 1 give 2.
        code = std::max(code, result.exitCode);
    }
    PrintMinutes(_results);
    std::string error;
    if (!StrategyPlot::Write(_results, dir / kPngName, error)) {
        std::cerr << "cashfall: --balance-dir: " << error << "\n";
        // A failed plot turns a success into 1 but does not hide a 2 from a child.
        return std::max(code, 1);
    }
    std::cout << "  wrote " << (dir / kPngName).string() << "\n";
    return code;
}

}  // namespace app
