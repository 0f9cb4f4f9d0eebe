/*
 * Draws a grouped bar chart of minutes per level, with one bar per policy in each level's group,
 * and saves it through ChartFrame. The data is scanned first to fix the scale, then the band,
 * grid, axes, bars and legend are painted in that order, so later items lie on top. Coordinates
 * grow upwards from the bottom.
 */
#include "app/StrategyPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/ChartFrame.h"
#include "platform/math/Color.h"

namespace app {

namespace {

using platform::Color;
using platform::Painter;

constexpr float kLeft = 90, kRight = 40, kTop = 100, kBottom = 80;
constexpr Color kInk = ChartFrame::kInk, kGrid = ChartFrame::kGrid;
const Color kBand{0.55f, 0.75f, 0.55f, 0.18f};
// One colour per policy, in the order of the results.
const Color kColors[] = {{0.55f, 0.34f, 0.29f, 1}, {0.85f, 0.37f, 0.01f, 1}, {0.12f, 0.47f, 0.71f, 1},
                         {0.58f, 0.40f, 0.74f, 1}, {0.17f, 0.63f, 0.17f, 1}};

// Colours repeat from the sixth policy on; bars and legend share this index, so they agree.
Color PolicyColor(size_t i) { return kColors[i % std::size(kColors)]; }

std::string Minutes(double m) {
    char buffer[32];
    // One decimal below ten, none from there on: 7.5 stays "7.5" and 12.4 becomes "12".
    std::snprintf(buffer, sizeof buffer, m < 10 ? "%.1f" : "%.0f", m);
    return buffer;
}

}  // namespace

bool StrategyPlot::Write(const std::vector<BalanceComparison::Result>& results, const std::filesystem::path& file,
                         std::string& error) {
    ChartFrame chart(kWidth, kHeight);
    Painter* painter = chart.Begin(file, error);
    if (!painter) return false;
    Painter& p = *painter;
    const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
    const float x0 = kLeft, x1 = w - kRight, y0 = kBottom, y1 = h - kTop;
    // Starting at 1 keeps the group width finite when there are no completions.
    size_t levels = 1;
    // Starting at 8 keeps the whole target band inside the chart even when all levels were quick.
    double maxMinutes = 8;
    for (const auto& r : results) {
        levels = std::max(levels, r.completions.size());
        for (const auto& c : r.completions) maxMinutes = std::max(maxMinutes, c.seconds / 60);
    }
    const double step = maxMinutes <= 12 ? 1 : maxMinutes <= 30 ? 2 : maxMinutes <= 60 ? 5 : 10;
    // Rounds the top up to a full step: a longest level of 13.5 minutes gives step 2 and an axis
    // to 14.
    maxMinutes = std::ceil(maxMinutes / step) * step;
    auto Y = [&](double minutes) { return y0 + static_cast<float>(minutes / maxMinutes) * (y1 - y0); };

    // The 3 to 8 minutes a level is meant to take.
    p.FillRect({x0, Y(3)}, {x1, Y(8)}, kBand);
    for (double m = 0; m <= maxMinutes + 1e-9; m += step) {
        p.Line({x0, Y(m)}, {x1, Y(m)}, 1, kGrid);
        p.Text(Minutes(m), {x0 - 10, Y(m)}, 16, kInk, Painter::Align::Right);
    }
    chart.Axes(x0, y0, x1, y1);
    p.Text("level", {(x0 + x1) / 2, y0 - 50}, 20, kInk, Painter::Align::Center, true);
    p.Text("game minutes", {x0 - 10, y1 + 24}, 18, kInk, Painter::Align::Left, true);
    p.Text("Minutes per level by player (band: 3 to 8 minutes)", {w / 2, h - 30}, 24, kInk, Painter::Align::Center,
           true);

    // Bars fill 80% of a group, with a tenth left free on either side. A group 100 pixels wide
    // with four policies has bars of 20 pixels.
    const float group = (x1 - x0) / static_cast<float>(levels);
    const float bar = group * 0.8f / static_cast<float>(std::max<size_t>(1, results.size()));
    for (size_t l = 0; l < levels; ++l) {
        const float gx = x0 + group * static_cast<float>(l) + group * 0.1f;
        p.Text(std::to_string(l + 1), {gx + group * 0.4f, y0 - 18}, 16, kInk);
        for (size_t i = 0; i < results.size(); ++i) {
            // A policy that finished fewer levels leaves its slot empty, so the others keep their
            // places.
            if (l >= results[i].completions.size()) continue;
            const double m = results[i].completions[l].seconds / 60;
            const float bx = gx + bar * static_cast<float>(i);
            p.FillRect({bx + 1, y0}, {bx + bar - 1, Y(m)}, PolicyColor(i));
            // Narrower bars get no figure, as neighbouring texts would run together.
            if (bar >= 22) p.Text(Minutes(m), {bx + bar / 2, Y(m) + 10}, 12, kInk);
        }
    }
    float lx = x0 + 220;
    const float ly = y1 + 26;
    for (size_t i = 0; i < results.size(); ++i) {
        p.FillRect({lx, ly - 6}, {lx + 24, ly + 6}, PolicyColor(i));
        const std::string text = results[i].bot;
        p.Text(text, {lx + 30, ly}, 16, kInk, Painter::Align::Left);
        // Advances by the swatch and its gap, the measured name and a spacing of 24, so names of
        // different length do not overlap.
        lx += 30 + p.MeasureText(text, 16).x + 24;
    }
    return chart.Write(file, error);
}

}  // namespace app
