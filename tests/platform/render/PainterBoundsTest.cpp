#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "platform/render/SoftwarePainter.h"

using namespace platform;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// A float can't hold 2147483647, so this rounds up to 2147483648, one more than a 32-bit int can
// store.
constexpr float kHuge = 2147483647.0f;
const Color kRed{1, 0, 0, 1};

// Returns a copy, so a frame saved before drawing stays as it was while the painter's own block
// changes.
std::vector<unsigned char> Frame(SoftwarePainter& p) {
    return {p.Pixels(), p.Pixels() + static_cast<size_t>(p.Stride()) * static_cast<size_t>(p.Height())};
}

// Values a data file or a runaway body can hand the painter. Non-finite geometry draws nothing;
// finite but enormous geometry is clipped to the frame.
TEST(SoftwarePainterBounds, NonFiniteGeometryDrawsNothing) {
    const std::vector<std::pair<const char*, std::function<void(SoftwarePainter&)>>> calls = {
        {"rect", [](SoftwarePainter& p) { p.FillRect({kNaN, 0}, {10, 10}, kRed); }},
        {"rect inf", [](SoftwarePainter& p) { p.FillRect({0, 0}, {kInf, 10}, kRed); }},
        {"rounded", [](SoftwarePainter& p) { p.FillRoundedRect({0, 0}, {10, 10}, kNaN, kRed); }},
        {"circle", [](SoftwarePainter& p) { p.FillCircle({kNaN, 5}, 3, kRed); }},
        {"circle radius", [](SoftwarePainter& p) { p.FillCircle({5, 5}, kInf, kRed); }},
        {"ring", [](SoftwarePainter& p) { p.FillRing({5, 5}, 100, kNaN, kRed); }},
        {"capsule", [](SoftwarePainter& p) { p.FillCapsule({0, 0}, {kInf, kInf}, 4, kRed); }},
        {"line", [](SoftwarePainter& p) { p.Line({0, 0}, {10, kNaN}, 2, kRed); }},
        {"sprite", [](SoftwarePainter& p) { p.Sprite("sprites/CenterCircle", {0, 0}, {kInf, 10}, kRed); }},
        {"sprite angle", [](SoftwarePainter& p) { p.Sprite("sprites/CenterCircle", {0, 0}, {10, 10}, kRed, kNaN); }},
        {"text", [](SoftwarePainter& p) { p.Text("12", {kNaN, 5}, 12, kRed); }},
        {"text height", [](SoftwarePainter& p) { p.Text("12", {5, 5}, kNaN, kRed); }},
        {"text giant", [](SoftwarePainter& p) { p.Text("12", {5, 5}, kHuge, kRed); }},
        {"colour", [](SoftwarePainter& p) { p.FillRect({0, 0}, {10, 10}, Color{kNaN, kNaN, kNaN, kNaN}); }},
    };
    // One painter serves the whole table. A call that draws leaves its pixels behind and later
    // entries fail too, so the first name reported is the one to look at.
    SoftwarePainter painter(40, 30);
    const auto blank = Frame(painter);
    for (const auto& [name, draw] : calls) {
        draw(painter);
        EXPECT_EQ(Frame(painter), blank) << name;
    }
    EXPECT_EQ(painter.MeasureText("12", kHuge).x, 0) << "a giant line is never rendered to be measured";
}

TEST(SoftwarePainterBounds, EnormousGeometryIsClippedToTheFrame) {
    const std::vector<std::pair<const char*, std::function<void(SoftwarePainter&)>>> covering = {
        {"rect", [](SoftwarePainter& p) { p.FillRect({-kHuge, -kHuge}, {kHuge, kHuge}, kRed); }},
        {"rect 1e30", [](SoftwarePainter& p) { p.FillRect({-1e30f, -1e30f}, {1e30f, 1e30f}, kRed); }},
        {"circle", [](SoftwarePainter& p) { p.FillCircle({20, 15}, kHuge, kRed); }},
        {"rounded", [](SoftwarePainter& p) { p.FillRoundedRect({-kHuge, -kHuge}, {kHuge, kHuge}, kHuge, kRed); }},
        {"sprite", [](SoftwarePainter& p) { p.Sprite("sprites/CenterCircle", {-kHuge, -kHuge}, {kHuge, kHuge}, kRed); }},
        {"line", [](SoftwarePainter& p) { p.Line({-kHuge, 15}, {kHuge, 15}, kHuge, kRed); }},
    };
    for (const auto& [name, draw] : covering) {
        // A fresh painter for each shape, so red left by an earlier entry can't make a later one
        // pass.
        SoftwarePainter painter(40, 30);
        draw(painter);
        // The middle pixel is drawn; nothing was written outside the block (the sanitizer
        // build would say so).
        const unsigned char* mid = painter.Pixels() + 15 * painter.Stride() + 20 * 4;
        EXPECT_GT(mid[0] + mid[1] + mid[2], 0) << name;
    }
    // The opposite case: these centres lie so far out that nothing reaches the frame.
    SoftwarePainter painter(40, 30);
    const auto blank = Frame(painter);
    painter.FillCircle({-kHuge, 15}, 3, kRed);
    // At 1e30 neighbouring floats are far more than 200 apart, so centre plus or minus radius
    // rounds back to the centre.
    painter.FillCircle({1e30f, 1e30f}, 200, kRed);
    painter.Text("12", {-kHuge, 15}, 12, kRed);
    EXPECT_EQ(Frame(painter), blank);
}

// Discs whose soft edge crosses the frame's right or left side, at every tenth of a pixel: a
// row's edge ends at the side instead of running on into the next row (the sanitizer build
// catches the one past the last row).
TEST(SoftwarePainterBounds, DiscsAcrossASideStayInTheirRows) {
    constexpr int kW = 40, kH = 30;
    for (float radius : {2.3f, 5.0f, 9.6f, 20.4f})
        for (int tenth = -30; tenth <= 30; ++tenth) {
            // Counting tenths in integers keeps rounding errors from adding up over the steps from
            // -3.0 to 3.0.
            const float shift = static_cast<float>(tenth) / 10;
            for (bool right : {true, false}) {
                SoftwarePainter painter(kW, kH);
                painter.Clear(Color::Black());
                const float x = right ? static_cast<float>(kW) + shift : shift;
                for (float y : {-1.5f, -0.6f, 0.4f, 15.0f, static_cast<float>(kH) - 0.6f})
                    painter.FillCircle({x, y}, radius, kRed);
                // The far column is out of reach of every disc: the widest, radius 20.4 centred at
                // x = 37, ends at 16.6, well short of column 0. Colour there can only come from a
                // row that ran over its end.
                const int far = right ? 0 : kW - 1;  // the column on the frame's other side
                int touched = 0;
                for (int row = 0; row < kH; ++row)
                    touched += painter.Pixels()[(static_cast<size_t>(row) * kW + static_cast<size_t>(far)) * 4] != 0;
                EXPECT_EQ(touched, 0) << "radius " << radius << ", centre " << x
                                      << (right ? " (right side)" : " (left side)");
            }
        }
}

// Text lines and discs that start past the frame's left side (and top) draw exactly their visible
// part: the same shapes drawn 20 pixels further right in a frame 20 pixels wider give the same
// pixels there.
TEST(SoftwarePainterBounds, ShapesPastTheLeftSideDrawTheirVisiblePart) {
    constexpr int kW = 40, kH = 30, kShift = 20;
    const std::vector<std::pair<const char*, std::function<void(SoftwarePainter&, float)>>> shapes = {
        {"text", [](SoftwarePainter& p, float dx) { p.Text("88", {dx - 4, 26}, 14, kRed); }},
        {"disc", [](SoftwarePainter& p, float dx) { p.FillCircle({dx - 3.3f, 29}, 6.2f, kRed); }},
        {"ring", [](SoftwarePainter& p, float dx) { p.FillRing({dx - 2, 2}, 5, 1.5f, Color{0, 1, 0, 0.5f}); }},
    };
    for (const auto& [name, draw] : shapes) {
        SoftwarePainter clipped(kW, kH), whole(kW + kShift, kH);
        draw(clipped, 0);
        draw(whole, kShift);
        int drawn = 0;
        for (int row = 0; row < kH; ++row)
            for (int x = 0; x < kW; ++x) {
                const unsigned char* a = clipped.Pixels() + row * clipped.Stride() + x * 4;
                const unsigned char* b = whole.Pixels() + row * whole.Stride() + (x + kShift) * 4;
                ASSERT_EQ(std::memcmp(a, b, 4), 0) << name << " at " << x << ", " << row;
                drawn += a[0] + a[1] > 0;
            }
        EXPECT_GT(drawn, 0) << name;
    }
}

}  // namespace
