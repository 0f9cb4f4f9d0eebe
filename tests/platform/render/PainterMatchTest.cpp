// The window's batched painter and the software painter draw the same picture: a fixed scene of
// every kind of drawing, painted by both into memory (the batched one on the backend's software
// renderer), compared pixel by pixel within the blending differences of the two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/OffscreenFrame.h"

using platform::Color;
using platform::OffscreenFrame;
using platform::Painter;
using platform::Vec2;

namespace {

constexpr int kW = 540, kH = 960;

// A test scene: see-through fills over each other, discs and rings small (masks) and large
// (polygons), a capsule, a line, a convex polygon, sprites turned and mirrored, and text plain,
// bold, outlined, faded and at the frame's edge.
void Scene(Painter& p) {
    p.Clear({0.12f, 0.16f, 0.22f, 1});
    p.FillRect({20, 20}, {200, 120}, {0.9f, 0.3f, 0.2f, 1});
    p.FillRect({100, 60}, {300, 200}, {0.2f, 0.6f, 0.9f, 0.5f});
    p.FillRoundedRect({40, 700}, {500, 820}, 18, {1, 1, 1, 0.85f});
    for (int i = 0; i < 40; ++i)
        p.FillCircle({30 + static_cast<float>(i) * 12.3f, 300 + static_cast<float>(i % 5) * 21.7f},
                     4 + static_cast<float>(i % 9) * 2.5f, {0.2f + 0.02f * static_cast<float>(i), 0.9f, 0.3f, i % 3 ? 1 : 0.6f});
    p.FillCircle({400, 470}, 90, {0.95f, 0.8f, 0.2f, 1});
    p.FillRing({150, 480}, 40, 6, {1, 1, 1, 1});
    p.FillRing({150, 480}, 100, 8, {0.8f, 0.2f, 0.9f, 0.7f});
    p.FillCapsule({300, 250}, {480, 300}, 14, {0.1f, 0.9f, 0.9f, 1});
    p.Line({20, 600}, {520, 650}, 3, {1, 0.5f, 0, 1});
    const Vec2 pentagon[5] = {{300, 520}, {360, 540}, {370, 600}, {320, 630}, {280, 580}};
    p.FillConvex(pentagon, 5, {0.5f, 1, 0.5f, 0.8f});
    p.Sprite("sprites/CenterCircle", {40, 160}, {104, 224}, {1, 1, 1, 1});
    p.Sprite("sprites/CenterCircle", {420, 140}, {500, 220}, {1, 0.4f, 0.4f, 0.9f}, 30);
    p.Sprite("sprites/cursor/Hand", {250, 60}, {202, 124}, {1, 1, 1, 1});
    p.Text("LEVEL 12", {270, 900}, 48, {1, 0.85f, 0.2f, 1}, Painter::Align::Center, true, true);
    p.Text("$1,234,567", {60, 760}, 30, {0.1f, 0.1f, 0.1f, 1}, Painter::Align::Left);
    p.Text("+25", {480, 740}, 22, {0.2f, 0.9f, 0.3f, 1}, Painter::Align::Right, true, true);
    p.Text("Tap to play", {270, 660}, 32, {1, 1, 1, 0.6f}, Painter::Align::Center, false);
    p.Text("x2 ×3", {530, 30}, 26, {1, 1, 1, 1}, Painter::Align::Left, true);
    for (int i = 0; i < 12; ++i)
        p.Text(std::to_string(1 << i), {30 + static_cast<float>(i) * 12.3f, 300 + static_cast<float>(i % 5) * 21.7f}, 12,
               {0, 0, 0, 1}, Painter::Align::Center, true);
    // Balls: numbers on their discs, overlapping.
    for (int i = 0; i < 10; ++i)
        p.LabelledDisc({40 + static_cast<float>(i) * 17.6f, 250 + static_cast<float>(i % 3) * 5.3f}, 11.9f,
                       {1, 0.82f, 0.25f, 1}, std::to_string(i * 7), 12.4f, {0.17f, 0.11f, 0, 1}, false);
}

struct Difference {
    double mean = 0;     // mean of the largest channel difference, 0..255
    double far = 0;      // share of pixels whose largest channel difference is over 64
};

Difference Compare(const OffscreenFrame& a, const OffscreenFrame& b, int x0, int y0, int x1, int y1) {
    Difference d;
    long n = 0, far = 0;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            auto p = a.Pixel(x, y), q = b.Pixel(x, y);
            int m = 0;
            for (size_t c = 0; c < 3; ++c) m = std::max(m, std::abs(p[c] - q[c]));
            sum += m;
            far += m > 64;
            ++n;
        }
    d.mean = sum / static_cast<double>(n);
    d.far = static_cast<double>(far) / static_cast<double>(n);
    return d;
}

void Paint(OffscreenFrame& f, const std::function<void(Painter&)>& scene) {
    f.Begin();
    scene(f.GetPainter());
    f.End();
}

TEST(PainterMatch, BothPaintersDrawTheSamePictureWithinBlending) {
    OffscreenFrame soft(kW, kH), batched(kW, kH, OffscreenFrame::Painting::Batched);
    ASSERT_TRUE(batched.Valid());
    Paint(soft, Scene);
    Paint(batched, Scene);
    if (const char* dir = std::getenv("CASHFALL_PAINTER_SHOTS")) {
        soft.WritePng(std::string(dir) + "/software.png");
        batched.WritePng(std::string(dir) + "/batched.png");
    }
    Difference whole = Compare(soft, batched, 0, 0, kW, kH);
    EXPECT_LT(whole.mean, 1.5);
    EXPECT_LT(whole.far, 0.006);
    // Each part on its own, so a part drawn wrong or missing cannot hide in the whole frame.
    struct Part {
        const char* name;
        int x0, y0, x1, y1;
    };
    for (Part part : {Part{"title", 120, 870, 420, 930}, Part{"amount", 55, 740, 260, 780}, Part{"plus", 420, 725, 485, 755},
                      Part{"faded", 170, 640, 370, 680}, Part{"discs and labels", 20, 280, 530, 400},
                      Part{"large disc", 300, 370, 500, 570}, Part{"rings", 40, 370, 260, 590},
                      Part{"sprites", 30, 50, 510, 230}, Part{"panel", 40, 700, 500, 820}}) {
        Difference d = Compare(soft, batched, part.x0, part.y0, part.x1, part.y1);
        EXPECT_LT(d.mean, 3.0) << part.name;
        EXPECT_LT(d.far, 0.02) << part.name;
    }
}

// Many sizes of text fill the atlas so it starts over; text drawn after that is whole, and a
// frame takes the same few calls however much it shows.
TEST(PainterMatch, TheAtlasStartsOverWhenFullAndAFrameTakesFewCalls) {
    OffscreenFrame soft(kW, kH), batched(kW, kH, OffscreenFrame::Painting::Batched);
    ASSERT_TRUE(batched.Valid());
    auto sizes = [](Painter& p) {
        p.Clear({0, 0, 0, 1});
        for (int i = 0; i < 160; ++i)
            p.Text("0123456789$KMB", {270, 480}, 40 + static_cast<float>(i), {1, 1, 1, 1}, Painter::Align::Center, true, true);
    };
    Paint(batched, sizes);
    auto last = [](Painter& p) {
        p.Clear({0, 0, 0, 1});
        p.Text("0123456789$KMB", {270, 480}, 199, {1, 1, 1, 1}, Painter::Align::Center, true, true);
        p.Text("$42", {270, 200}, 40, {1, 1, 0, 1}, Painter::Align::Center, true, true);
    };
    Paint(soft, last);
    Paint(batched, last);
    Difference d = Compare(soft, batched, 0, 0, kW, kH);
    EXPECT_LT(d.mean, 1.0);
    EXPECT_LT(d.far, 0.004);

    auto busy = [](int balls) {
        return [balls](Painter& p) {
            p.Clear({0.1f, 0.1f, 0.1f, 1});
            for (int i = 0; i < balls; ++i) {
                Vec2 at{static_cast<float>((i * 37) % kW), static_cast<float>((i * 91) % kH)};
                p.FillCircle(at, 9, {0.9f, 0.9f, 0.3f, 1});
                p.Text(std::to_string(1 << (i % 16)), at, 10, {0, 0, 0, 1}, Painter::Align::Center, true);
            }
            p.FillRoundedRect({10, 10}, {200, 60}, 12, {1, 1, 1, 0.8f});
            p.Sprite("sprites/CenterCircle", {20, 20}, {50, 50}, {1, 1, 1, 1});
            p.Text("$1,234", {100, 35}, 24, {0, 0, 0, 1}, Painter::Align::Center, true, true);
        };
    };
    for (int balls : {10, 2000}) {
        Paint(batched, busy(balls));
        // The frame's clear, the scene's clear and one batch.
        EXPECT_EQ(batched.DrawCalls(), 3u) << balls << " balls";
    }
}

}  // namespace

// Balls drawn as one picture each by the batched painter match the disc and the text drawn
// apart, pixel for pixel within a few steps of rounding: overlapping balls cover each other's
// numbers, every sub-pixel placement rounds the two corners its way, and text wider than the
// disc or a see-through disc is drawn as the two calls.
TEST(PainterMatch, BatchedLabelledDiscsMatchTheDiscThenItsText) {
    OffscreenFrame together(kW, kH, OffscreenFrame::Painting::Batched), apart(kW, kH, OffscreenFrame::Painting::Batched);
    ASSERT_TRUE(together.Valid() && apart.Valid());
    const Color ball(1.0f, 0xd2 / 255.0f, 0x3f / 255.0f, 1), dark(0x2b / 255.0f, 0x1d / 255.0f, 0, 1);
    struct Label {
        std::string text;
        float radius, pixels;
        Color disc, ink;
        bool outline;
    };
    const Label labels[] = {{"5", 11.9f, 12.4f, ball, dark, false},         {"33", 11.9f, 12.4f, ball, dark, false},
                            {"8", 14.2f, 15.1f, {0.3f, 0.2f, 0.8f, 1}, Color::White(), true},
                            {"7", 11.9f, 12.4f, ball, {0, 0, 0, 0.45f}, false}, {"1024", 8, 12.4f, ball, dark, false},
                            {"4", 11.9f, 12.4f, {1, 0.8f, 0.2f, 0.6f}, dark, false}};
    auto balls = [&](bool one) {
        return [&, one](Painter& p) {
            p.Clear({0.1f, 0.12f, 0.2f, 1});
            for (int i = 0; i < 600; ++i) {
                const Label& l = labels[static_cast<size_t>(i) % std::size(labels)];
                const Vec2 at{5 + static_cast<float>((i * 37) % 530) + 0.25f * static_cast<float>(i % 4),
                              5 + static_cast<float>((i * 53) % 950) + 0.25f * static_cast<float>((i / 4) % 4)};
                if (one) {
                    p.LabelledDisc(at, l.radius, l.disc, l.text, l.pixels, l.ink, l.outline);
                } else {
                    p.FillCircle(at, l.radius, l.disc);
                    p.Text(l.text, at, l.pixels, l.ink, Painter::Align::Center, true, l.outline);
                }
            }
        };
    };
    Paint(together, balls(true));
    Paint(apart, balls(false));
    int worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            auto p = together.Pixel(x, y), q = apart.Pixel(x, y);
            for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(p[c] - q[c]));
        }
    // The backend's software renderer tints and blends with rounding of its own, a few steps at
    // most; a digit misplaced or missing would differ by hundreds.
    EXPECT_LE(worst, 6);
    EXPECT_LT(Compare(together, apart, 0, 0, kW, kH).mean, 0.2);
    // The drawing is still one geometry call after the clear.
    EXPECT_LE(together.DrawCalls(), apart.DrawCalls());
}
