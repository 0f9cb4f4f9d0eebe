/*
 * Runs the host in-process and judges it from outside, by its exit status, its stderr text, the
 * PNG it leaves and its JSON report. DemoRun writes a one-tap script and returns options for the
 * demo scene, which most tests then alter before handing them to the host. PatchedAssets instead
 * moves the process-wide asset root to a folder with one bad data file while the game scene
 * starts. The statuses expected are 0 for a finished run, 2 for input or a folder that cannot be
 * used, and 1 for a save folder another store holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/BalanceSimulator.h"
#include "app/Host.h"
#include "app/Options.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteLoader.h"
#include "platform/resources/Resources.h"
#include "platform/save/SaveStore.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    // A file that cannot be opened reads as an empty string, not as an error, so a caller
    // comparing two files has to rule out empty ones first.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A press and release on the demo's button (centre x 270, 40..110 pixels from the bottom).
app::Options DemoRun(const testsupport::TempFolder& dir, const std::string& tag) {
    // Every call rewrites the same tap.txt whatever the tag, so a test that wants another script
    // must write it after calling this.
    std::ofstream(dir.Path() / "tap.txt") << "# tap the button\n0.30 down 270 75\n0.35 up 270 75\n";
    app::Options o;
    o.headless = true;
    o.frames = 60;
    o.seed = 7;
    o.scene = "demo";
    o.sceneGiven = true;
    // Runs from the same temporary folder share their saves; only the screenshot and the report
    // carry the tag.
    o.saveDir = (dir.Path() / "saves").string();
    o.inputScript = (dir.Path() / "tap.txt").string();
    o.screenshot = (dir.Path() / (tag + ".png")).string();
    o.report = (dir.Path() / (tag + ".json")).string();
    return o;
}

TEST(HeadlessHost, DemoScreenshotShowsTheShapesWhereTheScenePutsThem) {
    testsupport::TempFolder dir;
    ASSERT_EQ(app::Host(DemoRun(dir, "a")).Run(), 0);
    auto png = platform::SpriteLoader::Decode(dir.Path() / "a.png");
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 540);
    ASSERT_EQ(png->height, 960);
    // Pixel (x, y) from the bottom-left; the image's rows go top down.
    auto at = [&](int x, int y) {
        // For the box at (390, 720) the row is 960 - 1 - 720 = 239, so its red byte is at (239 *
        // 540 + 390) * 4 = 517800.
        const unsigned char* p = &png->rgba[static_cast<size_t>((png->height - 1 - y) * png->width + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // World (x, y) is pixel (270 + 60x, 480 + 60y). The red circle's centre carries its label, so
    // look beside it.
    auto circle = at(150 - 30, 720);
    EXPECT_GT(circle[0], 200);
    EXPECT_LT(circle[1], 80);
    auto box = at(390, 720);
    EXPECT_LT(box[0], 80);
    EXPECT_GT(box[1], 160);
    auto background = at(270, 300);
    EXPECT_LT(background[0] + background[1] + background[2], 120);
    auto button = at(170, 75);  // orange, left of the caption
    EXPECT_GT(button[0], 200);
    EXPECT_GT(button[1], 80);
    EXPECT_LT(button[2], 80);
    EXPECT_EQ(circle[3], 255);

    auto report = nlohmann::json::parse(ReadAll(dir.Path() / "a.json"));
    EXPECT_EQ(report["frames"], 60);
    // Only the order of the two timings is checked, since their size depends on the machine.
    EXPECT_GE(report["frame_ms_p99"].get<double>(), report["frame_ms_median"].get<double>());
    // The script's press and release together count as one click.
    EXPECT_EQ(report["game"]["demo_clicks"], 1);
}

// The window host on SDL's offscreen video driver (the test environment sets it).
TEST(WindowHost, RunsTheSceneInAWindowAndCapturesItsLastFrame) {
    testsupport::TempFolder dir;
    for (bool software : {false, true}) {
        app::Options o = DemoRun(dir, software ? "soft" : "accel");
        o.headless = false;
        o.frames = 5;
        o.software = software;
        ASSERT_EQ(app::Host(o).Run(), 0);
        auto png = platform::SpriteLoader::Decode(o.screenshot);
        ASSERT_TRUE(png);
        ASSERT_EQ(png->width, 540);
        const unsigned char* box = &png->rgba[(static_cast<size_t>(960 - 1 - 720) * 540 + 390) * 4];
        EXPECT_LT(box[0], 80) << software;
        EXPECT_GT(box[1], 160) << software;
    }
}

// --seconds is game time in the window too, where a frame advances the game by its real length: a
// run of slow frames (a large software-drawn window) stops at the game time asked, not after
// 60 frames a second's worth of them.
TEST(WindowHost, SecondsCountGameTimeNotFrames) {
    testsupport::TempFolder dir;
    app::Options o = DemoRun(dir, "seconds");
    o.headless = false;
    o.software = true;
    o.screenWidth = 2160;
    o.screenHeight = 3840;
    // DemoRun asks for 60 frames; that limit is cleared so that the half second alone ends the
    // run.
    o.frames.reset();
    o.seconds = 0.5;
    ASSERT_EQ(app::Host(o).Run(), 0);
    auto report = nlohmann::json::parse(ReadAll(o.report));
    const double played = report["game_seconds"].get<double>();
    EXPECT_GE(played, 0.5);
    EXPECT_LE(played, 0.5 + 0.1 + 1e-3);  // at most one frame's clamped step past it
    // Half a second is 30 frames of 1/60 s, with one more allowed for rounding.
    EXPECT_LE(report["frames"].get<int>(), 31);
}

TEST(HeadlessHost, SameSeedAndScriptGiveTheSameScreenshotBytes) {
    testsupport::TempFolder dir;
    ASSERT_EQ(app::Host(DemoRun(dir, "a")).Run(), 0);
    // The second run starts on the save folder the first one left, so the bytes must match in
    // spite of that.
    ASSERT_EQ(app::Host(DemoRun(dir, "b")).Run(), 0);
    std::string a = ReadAll(dir.Path() / "a.png"), b = ReadAll(dir.Path() / "b.png");
    // Two missing screenshots would both read as empty and compare equal.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST(HeadlessHost, MissingNamedSceneOrBrokenScriptIsABadFile) {
    testsupport::TempFolder dir;
    app::Options o = DemoRun(dir, "x");
    o.scene = "scenes/NoSuchScene";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app::Host(o).Run(), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("NoSuchScene"), std::string::npos);
    o = DemoRun(dir, "y");
    // Replaces the script DemoRun has just written with a press that lacks its y coordinate.
    std::ofstream(dir.Path() / "tap.txt") << "0.1 down 1\n";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app::Host(o).Run(), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("tap.txt line 1"), std::string::npos);
    // The script is refused before a picture is written.
    EXPECT_FALSE(fs::exists(dir.Path() / "y.png"));
}

// The game's assets with one data file replaced: every other entry links to the shipped one.
struct PatchedAssets {
    fs::path root;
    PatchedAssets(const testsupport::TempFolder& dir, const std::string& file, const std::string& text) : root(dir.Path() / "assets") {
        const fs::path shipped = CASHFALL_ASSET_DIR;
        const fs::path replaced(file);
        for (const auto& e : fs::directory_iterator(shipped)) {
            const fs::path name = e.path().filename();
            // For "levels/Level2.json" the levels folder is made as a real one and its entries are
            // linked singly, because a link to the whole folder would put the replacement among
            // the shipped files. A top-level file such as "PlayerData.json" is just left unlinked.
            if (name == *replaced.begin() && replaced.has_parent_path()) {
                fs::create_directories(root / name);
                for (const auto& inner : fs::directory_iterator(e.path()))
                    fs::create_symlink(inner.path(), root / name / inner.path().filename());
                // The link has to go before the new text is written: opening it for output would
                // follow it and overwrite the shipped file.
                fs::remove(root / replaced);
            } else if (name != replaced) {
                fs::create_directories(root);
                fs::create_symlink(e.path(), root / name);
            }
        }
        std::ofstream(root / replaced) << text;
        platform::Resources::SetRoot(root);
    }
    ~PatchedAssets() {
        // The asset root is shared by the whole process, so it is put back, and the templates
        // dropped, before another test loads anything.
        platform::Resources::ClearTemplates();
        platform::Resources::SetRoot(CASHFALL_ASSET_DIR);
    }
};

TEST(HeadlessHost, ABrokenGameSceneOrTuningRecordStopsTheRunWithStatusTwo) {
    const struct {
        const char* file;
        const char* text;
        const char* named;
    } cases[] = {
        {"scenes/Game.json", R"({"name": 5})", "name"},
        {"scenes/Game.json", R"({"name": "Game", "scale": 1e400})", "Game.json"},
        {"levels/Level2.json", R"({"name": "Level2", "position": [0, 1e39, 0]})", "position"},
        {"PlayerData.json", R"({"initMoney": 1e39})", "initMoney"},
        {"PlayerData.json", R"({"_goalMoney": [1, 9223372036854775808]})", "_goalMoney"},
    };
    // The numbers each overflow a different type: 1e400 is too large for a double, 1e39 fits a
    // double but not a float, and 9223372036854775808 is one past the largest signed 64-bit
    // integer.
    for (const auto& c : cases) {
        testsupport::TempFolder dir;
        // Declared after the temporary folder, so it is destroyed first and the root no longer
        // points there when the folder goes.
        PatchedAssets assets(dir, c.file, c.text);
        app::Options o;
        o.headless = true;
        o.frames = 2;
        o.saveDir = (dir.Path() / "saves").string();
        ::testing::internal::CaptureStderr();
        platform::LogCapture log;
        EXPECT_EQ(app::Host(o).Run(), 2) << c.text;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        // The message must name the file as well as the faulty part, so that a player's report
        // leads to the right record.
        EXPECT_NE(err.find(fs::path(c.file).filename().string()), std::string::npos) << err;
    }
}

TEST(HeadlessHost, ASaveFolderInUseByAnotherGameIsRefused) {
    testsupport::TempFolder dir;
    app::Options o = DemoRun(dir, "locked");
    fs::create_directories(o.saveDir);
    platform::LogCapture log;
    // Holds its claim on the folder until the test ends, so both host modes and the simulator
    // below meet it.
    platform::SaveStore other(o.saveDir);  // the other game, running
    ASSERT_TRUE(other.Claimed());
    for (bool headless : {true, false}) {
        o.headless = headless;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::Host(o).Run(), 1);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("in use by another Cashfall process"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(o.screenshot));
    }
    // The balance simulator gets the same occupied save folder and must refuse it with the same
    // status as the host.
    app::Options sim = o;
    sim.simulateLevels = 1;
    sim.balanceDir = dir.Path().string();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app::BalanceSimulator(sim).Run(), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("in use"), std::string::npos);
}

// A save folder that cannot take a record file, and an input script without end, are refused
// at start with the flag named, before anything runs.
TEST(HeadlessHost, ASaveFolderThatCannotHoldRecordsOrAnEndlessScriptIsRefused) {
    testsupport::TempFolder dir;
    struct Case {
        const char* flag;
        std::string value;
        const char* says;
    };
    // No file can be created in a process's /proc folder, even by root, and /dev/zero never
    // reaches an end, so only a size limit can stop the reading.
    const Case cases[] = {
        {"--save-dir", "/proc/1", "/proc/1"},
        {"--input-script", "/dev/zero", "larger than"},
    };
    for (const Case& c : cases) {
        app::Options o = DemoRun(dir, "refused");
        (std::string(c.flag) == "--save-dir" ? o.saveDir : o.inputScript) = c.value;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(app::Host(o).Run(), 2) << c.flag;
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The text must start with the program's name and the flag, for example "cashfall:
        // --save-dir: ".
        EXPECT_NE(err.find(std::string("cashfall: ") + c.flag + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(o.screenshot)) << c.flag;
    }
}

}  // namespace
