#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/save/SaveStore.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A sanitized child takes about ten times longer to write: its kills spread over a window as much
// longer, so most still land while it writes.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMaxKillDelayUs = 250000;
constexpr int kKills = 100;
#else
constexpr int kMaxKillDelayUs = 25000;
constexpr int kKills = 300;
#endif

// Starts the commit loop on `folder` and returns once it runs (it says so on its standard output),
// so that the moment it is killed at is a moment of its own work, not of the machine loading it.
pid_t StartCommitLoop(const fs::path& folder) {
    std::string program = CASHFALL_SAVE_COMMIT_LOOP, dir = folder.string();
    char* argv[] = {program.data(), dir.data(), nullptr};
    int running[2];
    if (::pipe2(running, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, running[1], STDOUT_FILENO);
    pid_t child = -1;
    if (::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(running[1]);
    char said = 0;
    while (child > 0 && ::read(running[0], &said, 1) < 0 && errno == EINTR) {
    }
    ::close(running[0]);
    return child;
}

// Kills a process that commits records in a loop at random moments, a few hundred times, and
// reads the folder after each kill as the next start of the game would.
TEST(SaveCrashSafety, RecordsSurviveSigkillAtAnyMomentWhole) {
    testsupport::TempFolder temp;
    const fs::path dir = temp.Path();
    std::mt19937 rng(17);
    int window = kMaxKillDelayUs;
    std::map<std::string, int> lastSeen;
    int recordsChecked = 0;
    for (int kills = 0; kills < kKills; ++kills) {
        // On a machine whose disk is slow to sync, no kill may come late enough for a first
        // record: until one is there, the window grows (to 64 times its size at most).
        if (recordsChecked == 0 && kills > 0 && kills % 20 == 0) window = std::min(window * 2, kMaxKillDelayUs * 64);
        const pid_t child = StartCommitLoop(dir);
        ASSERT_GT(child, 0) << "cannot start " << CASHFALL_SAVE_COMMIT_LOOP;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, window)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);

        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            ASSERT_EQ(name.find(".damaged"), std::string::npos) << name;
            if (e.path().extension() != ".json") continue;  // a temporary file of the killed writer
            std::ifstream in(e.path());
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            const auto record = nlohmann::json::parse(text, nullptr, false);
            ASSERT_TRUE(record.is_object()) << name << " after kill " << kills << ": \"" << text << "\"";
            const int value = record.value("Value", -1);
            EXPECT_GE(value, 1) << name;
            EXPECT_EQ(record.value("Twin", 0), -value) << name << ": " << text;
            EXPECT_EQ(record.value("Triple", 0), 3 * value) << name << ": " << text;
            // What reached the folder stays there: a later start never finds an older value.
            EXPECT_GE(value, lastSeen[name]) << name;
            lastSeen[name] = value;
            ++recordsChecked;
        }
    }
    EXPECT_GT(recordsChecked, 0);
    {
        platform::SaveStore store(dir);  // claims the folder: a dead writer's temporaries go
        ASSERT_TRUE(store.Claimed());
        for (const auto& [name, value] : lastSeen)
            EXPECT_EQ(store.OpenRead(fs::path(name).stem().string())->ReadInt("Value"), value);
    }
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().extension(), ".json") << e.path();
}

}  // namespace
