// The ad sandbox seen from the game's own start: a development build starts both SDKs quietly,
// and a run with --dev-ad-units gets the banner and its revenue path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/Options.h"
#include "game/economy/AdKeysXXX.h"
#include "platform/ads/AdEventsLog.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteLoader.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Session {
    std::vector<nlohmann::json> events;
    std::vector<platform::Log::Line> log;
    fs::path screenshot;
};

// Runs the game headless once in an emptied folder, so no save or event from an earlier run is
// counted. A second call with the same folder deletes the first run's files: events and log
// survive in the returned Session, but its screenshot is only a path and then leads to the newer
// picture.
Session Play(const fs::path& dir, bool devAdUnits) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::Options o;
    o.headless = true;
    o.frames = 120;
    o.saveDir = (dir / "saves").string();
    o.screenshot = (dir / "shot.png").string();
    o.devAdUnits = devAdUnits;
    Session run;
    {
        platform::LogCapture capture;
        // The Host is a temporary, destroyed at the end of this statement, so messages from its
        // shutdown are still captured.
        EXPECT_EQ(app::Host(o).Run(), 0);
        run.log = capture.Lines();
    }
    std::ifstream in(dir / "saves" / platform::AdEventsLog::kFileName);
    // Each line is one JSON object. A missing file gives no events, which the exact counts in the
    // test then catch; a malformed line throws.
    for (std::string line; std::getline(in, line);) run.events.push_back(nlohmann::json::parse(line));
    run.screenshot = o.screenshot;
    return run;
}

// Records without the key count as empty text and do not match. A key holding something other than
// a string makes value() throw.
int Count(const Session& run, const std::string& key, const std::string& value) {
    int n = 0;
    for (const auto& e : run.events)
        if (e.value(key, "") == value) ++n;
    return n;
}

}  // namespace

TEST(AdsDevelopment, APlainStartIsQuietAndADevelopmentRunShowsTheBannerAndReportsItsRevenue) {
    if (!AdKeysXXX::DevelopmentBuild()) GTEST_SKIP() << "a release build has no placeholders and no development ad units";
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();

    Session plain = Play(dir, false);
    for (const auto& line : plain.log) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    EXPECT_EQ(Count(plain, "event", "SdkInitialized"), 1) << "the mediation SDK started with the placeholder";
    ASSERT_EQ(Count(plain, "call", "Start"), 1);
    for (const auto& e : plain.events) {
        EXPECT_FALSE(e.contains("result")) << e.dump();  // nothing refused or dropped
        if (e.value("call", "") == "SetSdkKey") {
            // Characters 2 to 5 must be masked, as in "ab****yz".
            EXPECT_EQ(e["key"].get<std::string>().substr(2, 4), "****");
        }
    }
    EXPECT_EQ(Count(plain, "call", "CreateBanner"), 0) << "the shipped game requests no ads";

    Session dev = Play(dir, true);
    for (const auto& line : dev.log) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    EXPECT_EQ(Count(dev, "call", "CreateBanner"), 1);
    EXPECT_EQ(Count(dev, "call", "ShowBanner"), 1);
    EXPECT_EQ(Count(dev, "format", "BANNER"), 1) << "the banner's impression is paid";
    ASSERT_EQ(Count(dev, "call", "TrackAdRevenue"), 1) << "and reported to attribution";
    for (const auto& e : dev.events)
        if (e.value("call", "") == "TrackAdRevenue") {
            EXPECT_EQ(e["currency"], "USD");
        }
    // The test banner lies at the bottom centre, white at 80 %, over the game.
    auto png = platform::SpriteLoader::Decode(dev.screenshot);
    ASSERT_TRUE(png);
    // Four bytes a pixel, rows from the top: in a 540 by 960 picture this is row 930, column 270,
    // so byte (930 * 540 + 270) * 4 = 2009880.
    const unsigned char* p = &png->rgba[static_cast<size_t>((png->height - 30) * png->width + 270) * 4];
    // White at 80 % over black still gives 204 a channel, 612 in sum, so the limit of 600 holds
    // whatever the game draws beneath.
    EXPECT_GT(p[0] + p[1] + p[2], 3 * 200);
}
