// The HUD of the shipped game scene as a player sees it, in headless screenshots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Host.h"
#include "app/Options.h"
#include "platform/render/SpriteLoader.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Span {
    int min = 1 << 30, max = -1;
    void Add(int x) { min = std::min(min, x), max = std::max(max, x); }
    bool Empty() const { return max < 0; }
};

// The money label's "$" (green) and its number (white, greyed by the start panel) across the
// top band; the captions beside them are blue-grey and the numbers yellow, so they count as neither.
void MoneySpans(const fs::path& png, Span& sign, Span& number) {
    auto image = platform::SpriteLoader::Decode(png);
    ASSERT_TRUE(image) << png;
    for (int y = 10; y < 62; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned char* p = &image->rgba[static_cast<size_t>((y * image->width + x) * 4)];
            int r = p[0], g = p[1], b = p[2];
            if (g > 150 && g - r > 60 && g - b > 40) sign.Add(x);
            else if (r > 140 && std::abs(r - g) < 16 && std::abs(g - b) < 16) number.Add(x);
        }
}

}  // namespace

TEST(Hud, MoneySignStaysLeftOfTheAmountAtEveryWidthUpToTheLargest) {
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    for (int money : {0, 7, 88, 999, 1000, 15500, 999949, 1234567, 99999999, 2147483647}) {
        SCOPED_TRACE(money);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "Manager.json") << R"({"CurrentMoney":)" << money
                                            << R"(,"BumperCountLevel":1,"BallNumberLevel":1,"ShotSpeedLevel":1,)"
                                            << R"("UnlockBumperBoxCount":0,"UnlockShooterCount":0,"LevelIndex":0,"TotalMoney":0})";
        app::Options o;
        o.headless = true;
        o.frames = 5;
        o.saveDir = dir.string();
        o.screenshot = (dir / "hud.png").string();
        ASSERT_EQ(app::Host(o).Run(), 0);
        Span sign, number;
        MoneySpans(dir / "hud.png", sign, number);
        ASSERT_FALSE(sign.Empty());
        ASSERT_FALSE(number.Empty());
        EXPECT_LT(sign.max, number.min) << "the sign ends before the number begins";
        EXPECT_LT(number.min - sign.max, 12) << "and stays next to it";
        // The pair is centred on the screen and keeps clear of the BALL and BUMPER captions.
        EXPECT_NEAR((sign.min + number.max) / 2.0, 270, 6);
        EXPECT_GT(sign.min, 100);
        EXPECT_LT(number.max, 440);
    }
}
