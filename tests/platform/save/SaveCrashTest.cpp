#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A sanitized child takes about ten times longer to start and write: its kills spread over a
// window as much longer, so most still land while it writes.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kMaxKillDelayUs = 250000;
#else
constexpr int kMaxKillDelayUs = 25000;
#endif

// Kills a process that commits records in a loop at random moments, a few hundred times, and
// reads the folder after each kill as the next start of the game would.
TEST(SaveCrashSafety, RecordsSurviveSigkillAtAnyMomentWhole) {
    testsupport::TempFolder temp;
    const fs::path dir = temp.Path();
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> delayUs(0, kMaxKillDelayUs);
    std::map<std::string, int> lastSeen;
    const auto started = std::chrono::steady_clock::now();
    int kills = 0, recordsChecked = 0;
    for (; kills < 300 && std::chrono::steady_clock::now() - started < std::chrono::seconds(40); ++kills) {
        std::string program = CASHFALL_SAVE_COMMIT_LOOP, folder = dir.string();
        char* argv[] = {program.data(), folder.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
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
    EXPECT_GE(kills, 100);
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
