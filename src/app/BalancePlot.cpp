#include "app/BalancePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ChartFrame.h"
#include "game/economy/PriceText.h"
#include "platform/math/Color.h"

namespace app {

namespace {

using platform::Color;
using platform::Painter;
using platform::Vec2;

constexpr float kLeft = 100, kRight = 40, kTop = 90, kBottom = 80;
constexpr Color kInk = ChartFrame::kInk, kGrid = ChartFrame::kGrid;
const Color kBoundary{0.45f, 0.45f, 0.5f, 1};
// Level colours, chosen to stay apart on a light background, one for each of the twelve shipped
// levels; used cyclically.
const Color kLevelColors[] = {{0.12f, 0.47f, 0.71f, 1}, {0.85f, 0.37f, 0.01f, 1}, {0.17f, 0.63f, 0.17f, 1},
                              {0.84f, 0.15f, 0.16f, 1}, {0.58f, 0.40f, 0.74f, 1}, {0.55f, 0.34f, 0.29f, 1},
                              {0.89f, 0.47f, 0.76f, 1}, {0.09f, 0.75f, 0.81f, 1}, {0.62f, 0.62f, 0.05f, 1},
                              {0.45f, 0.45f, 0.45f, 1}, {0.10f, 0.20f, 0.50f, 1}, {0.00f, 0.50f, 0.40f, 1}};

Color LevelColor(int level) {
    constexpr int n = static_cast<int>(std::size(kLevelColors));
    return kLevelColors[(((level - 1) % n) + n) % n];
}

Color Lighter(Color c) { return {c.r + (1 - c.r) * 0.45f, c.g + (1 - c.g) * 0.45f, c.b + (1 - c.b) * 0.45f, 1}; }

// A step of 1, 2 or 5 times a power of ten that gives at most `maxTicks` ticks over `range`.
double TickStep(double range, int maxTicks) {
    const double raw = range / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

std::string MinutesText(double minutes) {
    char buffer[32];
    if (std::fabs(minutes - std::round(minutes)) < 1e-6) std::snprintf(buffer, sizeof buffer, "%.0f", minutes);
    else std::snprintf(buffer, sizeof buffer, "%.1f", minutes);
    return buffer;
}

void DashedVertical(Painter& p, float x, float y0, float y1, Color c) {
    for (float y = y0; y < y1; y += 12) p.Line({x, y}, {x, std::min(y + 7, y1)}, 2, c);
}

}  // namespace

std::string BalancePlot::AmountText(double amount) { return PriceText(SaturatingTruncate(amount)); }

bool BalancePlot::Write(const std::vector<BalanceRecorder::Row>& rows,
                        const std::vector<BalanceRecorder::Completion>& completions, const std::filesystem::path& file,
                        std::string& error) {
    ChartFrame chart(kWidth, kHeight);
    Painter* painter = chart.Begin(file, error);
    if (!painter) return false;
    Painter& p = *painter;
    const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
    const float x0 = kLeft, x1 = w - kRight, y0 = kBottom, y1 = h - kTop;

    double maxMinutes = 1, maxAmount = 10;
    for (const auto& r : rows) {
        maxMinutes = std::max(maxMinutes, r.time / 60);
        maxAmount = std::max({maxAmount, static_cast<double>(r.money), static_cast<double>(r.totalMoney)});
    }
    const double xStep = TickStep(maxMinutes, 10);
    maxMinutes = std::ceil(maxMinutes / xStep - 1e-9) * xStep;
    const int decades = std::max(1, static_cast<int>(std::ceil(std::log10(maxAmount) - 1e-9)));
    auto X = [&](double seconds) { return x0 + static_cast<float>(seconds / 60 / maxMinutes) * (x1 - x0); };
    // Amounts below 1 (nothing earned yet) sit on the axis.
    auto Y = [&](double amount) {
        const double l = amount < 1 ? 0 : std::log10(amount);
        return y0 + static_cast<float>(l / decades) * (y1 - y0);
    };

    // Grid and axes.
    for (int d = 0; d <= decades; ++d) {
        const double amount = std::pow(10.0, d);
        const float y = Y(amount);
        p.Line({x0, y}, {x1, y}, 1, kGrid);
        p.Text(AmountText(amount), {x0 - 10, y}, 16, kInk, Painter::Align::Right);
    }
    for (double m = 0; m <= maxMinutes + 1e-9; m += xStep) {
        const float x = X(m * 60);
        p.Line({x, y0}, {x, y1}, 1, kGrid);
        p.Text(MinutesText(m), {x, y0 - 18}, 16, kInk);
    }
    chart.Axes(x0, y0, x1, y1);
    p.Text("game time (minutes)", {(x0 + x1) / 2, y0 - 50}, 20, kInk, Painter::Align::Center, true);
    // Above the two rows of level labels, left of the centred title.
    p.Text("money (log scale)", {x0 - 10, y1 + 48}, 18, kInk, Painter::Align::Left, true);
    p.Text("Money earned in the level (thick) and money held (thin)", {w / 2, h - 28}, 24, kInk,
           Painter::Align::Center, true);

    // Level boundaries, behind the curves.
    // Labels end at their line; one that would run into the previous label goes a row higher.
    float rowRight[2] = {-1e9f, -1e9f};
    for (const auto& c : completions) {
        const float x = X(c.at);
        DashedVertical(p, x, y0, y1, kBoundary);
        const std::string label =
            std::string("L").append(std::to_string(c.level)) + " " + MinutesText(std::round(c.seconds / 6) / 10) + " min";
        const float left = x - 4 - p.MeasureText(label, 15, true).x;
        const int row = left < rowRight[0] + 6 && left >= rowRight[1] + 6 ? 1 : 0;
        rowRight[row] = x - 4;
        p.Text(label, {x - 4, y1 + 10 + 18.0f * static_cast<float>(row)}, 15, LevelColor(c.level),
               Painter::Align::Right, true);
    }

    // The curves: held first, earned on top; a new segment starts where the level changes.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 1; i < rows.size(); ++i) {
            const auto& a = rows[i - 1];
            const auto& b = rows[i];
            if (a.level != b.level) continue;
            const Color c = LevelColor(b.level);
            if (pass == 0) p.Line({X(a.time), Y(static_cast<double>(a.money))}, {X(b.time), Y(static_cast<double>(b.money))}, 1.5f, Lighter(c));
            else if (a.playing && b.playing)
                p.Line({X(a.time), Y(static_cast<double>(a.totalMoney))}, {X(b.time), Y(static_cast<double>(b.totalMoney))}, 3.5f,
                       c);
        }
    }

    // Legend: one swatch per level that appears.
    std::vector<int> levels;
    for (const auto& r : rows)
        if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
    // Swatches that would run past the plot's right edge go on a second row.
    float lx = x0 + 20, ly = y1 - 20;
    for (int level : levels) {
        const std::string text = "Level " + std::to_string(level);
        const float width = 30 + p.MeasureText(text, 16).x + 24;
        if (lx + width > x1 && lx > x0 + 20) lx = x0 + 20, ly -= 24;
        p.FillRect({lx, ly - 6}, {lx + 24, ly + 6}, LevelColor(level));
        p.Text(text, {lx + 30, ly}, 16, kInk, Painter::Align::Left);
        lx += width;
    }
    return chart.Write(file, error);
}

}  // namespace app
