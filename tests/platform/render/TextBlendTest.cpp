#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/SoftwarePainter.h"
#include "platform/window/FontCache.h"

using platform::Color;

namespace {

constexpr int kW = 61, kH = 40;

unsigned Div255(unsigned x) { return (x * 2 + 255) / 510; }  // x / 255, rounded

// One pixel of the frame blended with a line pixel as the painter's contract says: the line's
// channels times the tint, then "over" the frame pixel at the tinted alpha.
void Over(unsigned char* d, const unsigned char* s, const unsigned t[4]) {
    unsigned a = Div255(s[3] * t[3]);
    if (a == 0) return;
    for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(Div255(Div255(s[c] * t[c]) * a + d[c] * (255 - a)));
    d[3] = static_cast<unsigned char>(a + Div255(d[3] * (255 - a)));
}

// A backdrop with every pixel different, so a channel or neighbour mixed up shows.
void Backdrop(platform::SoftwarePainter& p, std::vector<unsigned char>& expected) {
    p.Clear(Color::Black());
    for (int x = 0; x < kW; ++x)
        p.FillRect({static_cast<float>(x), 0}, {static_cast<float>(x + 1), static_cast<float>(kH)},
                   Color(static_cast<float>(x * 4) / 255, static_cast<float>(255 - x * 3) / 255, 0.5f, 1));
    for (int y = 0; y < kH; y += 3)
        p.FillRect({0, static_cast<float>(y)}, {static_cast<float>(kW), static_cast<float>(y + 1)}, Color(0.2f, 0.9f, 0.1f, 0.4f));
    expected.assign(p.Pixels(), p.Pixels() + kW * kH * 4);
}

// Text lines, tinted and faded as labels and popups draw them and partly off every edge, give
// exactly the bytes of blending each line pixel on its own.
TEST(SoftwarePainter, TextBlendsEveryPixelExactlyAsTheLineOverTheFrame) {
    struct Case {
        const char* name;
        std::string text;
        float x, y;
        unsigned tint[4];
        bool outline;
    };
    const Case cases[] = {
        {"white opaque", "$1024", 30, 20, {255, 255, 255, 255}, false},
        {"white fading", "+16", 30, 20, {255, 255, 255, 97}, true},
        {"dark label", "8192", 30, 20, {0x2b, 0x1d, 0x00, 255}, false},
        {"coloured half", "$77", 30, 20, {200, 40, 120, 128}, true},
        {"off the left", "123456", 2, 20, {255, 255, 255, 200}, true},
        {"off the right", "123456", 58, 21, {90, 255, 30, 255}, false},
        {"off the top and bottom", "99", 31, 39, {255, 255, 255, 255}, true},
        {"off the bottom", "99", 30, 1, {10, 20, 30, 250}, false},
    };
    platform::FontCache fonts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float px = 22;
        auto line = fonts.Render(c.text, px, false, c.outline);
        ASSERT_TRUE(line);
        platform::SoftwarePainter painter(kW, kH);
        std::vector<unsigned char> expected;
        Backdrop(painter, expected);
        int left = static_cast<int>(std::lround(c.x - static_cast<float>(line->width) / 2));
        int top = static_cast<int>(std::lround(static_cast<float>(kH) - c.y - static_cast<float>(line->height) / 2));
        for (int y = 0; y < line->height; ++y)
            for (int x = 0; x < line->width; ++x) {
                int fx = left + x, fy = top + y;
                if (fx < 0 || fx >= kW || fy < 0 || fy >= kH) continue;
                Over(&expected[static_cast<size_t>(fy * kW + fx) * 4],
                     &line->rgba[static_cast<size_t>(y * line->width + x) * 4], c.tint);
            }
        Color tint(static_cast<float>(c.tint[0]) / 255, static_cast<float>(c.tint[1]) / 255,
                   static_cast<float>(c.tint[2]) / 255, static_cast<float>(c.tint[3]) / 255);
        painter.Text(c.text, {c.x, c.y}, px, tint, platform::Painter::Align::Center, false, c.outline);
        std::vector<unsigned char> got(painter.Pixels(), painter.Pixels() + kW * kH * 4);
        int wrong = 0;
        for (size_t i = 0; i < got.size(); ++i) wrong += got[i] != expected[i];
        EXPECT_EQ(wrong, 0) << "bytes differing from the line blended pixel by pixel";
    }
}

// A see-through fill at every alpha gives exactly the bytes of "over" on every backdrop pixel.
TEST(SoftwarePainter, ShapesBlendEveryAlphaExactlyOverTheFrame) {
    const unsigned colour[3] = {200, 40, 120};
    const unsigned char white[4] = {255, 255, 255, 255};
    for (unsigned a = 0; a < 256; ++a) {
        SCOPED_TRACE(a);
        platform::SoftwarePainter painter(kW, kH);
        std::vector<unsigned char> expected;
        Backdrop(painter, expected);
        const unsigned tint[4] = {colour[0], colour[1], colour[2], a};
        for (size_t i = 0; i < expected.size(); i += 4) Over(&expected[i], white, tint);
        painter.FillRect({0, 0}, {kW, kH},
                         Color(static_cast<float>(colour[0]) / 255, static_cast<float>(colour[1]) / 255,
                               static_cast<float>(colour[2]) / 255, static_cast<float>(a) / 255));
        int wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i) wrong += painter.Pixels()[i] != expected[i];
        ASSERT_EQ(wrong, 0) << "bytes differing from the fill blended pixel by pixel";
    }
}

// An opaque disc's soft edge is "over" at the disc's coverage of each pixel, which a white disc
// on black shows as its red; the edges of discs of several sizes, partly off the sides, at
// quarter pixels.
TEST(SoftwarePainter, OpaqueDiscEdgesBlendExactlyAtTheirCoverage) {
    const unsigned colour[3] = {30, 220, 90};
    const unsigned char white[4] = {255, 255, 255, 255};
    for (float radius : {1.7f, 6.0f, 11.3f, 19.5f})
        for (float x : {2.0f, 30.25f, 30.5f, 30.75f, 59.5f})
            for (float y : {0.5f, 20.25f, 39.5f}) {
                SCOPED_TRACE(testing::Message() << "radius " << radius << " at " << x << ", " << y);
                platform::SoftwarePainter coverage(kW, kH);
                coverage.Clear(Color::Black());
                coverage.FillCircle({x, y}, radius, Color::White());
                platform::SoftwarePainter painter(kW, kH);
                std::vector<unsigned char> expected;
                Backdrop(painter, expected);
                for (size_t i = 0; i < expected.size(); i += 4) {
                    const unsigned tint[4] = {colour[0], colour[1], colour[2], coverage.Pixels()[i]};
                    Over(&expected[i], white, tint);
                }
                painter.FillCircle({x, y}, radius,
                                   Color(static_cast<float>(colour[0]) / 255, static_cast<float>(colour[1]) / 255,
                                         static_cast<float>(colour[2]) / 255, 1));
                int wrong = 0;
                for (size_t i = 0; i < expected.size(); ++i) wrong += painter.Pixels()[i] != expected[i];
                ASSERT_EQ(wrong, 0) << "bytes differing from the disc blended pixel by pixel";
            }
}

}  // namespace

namespace {

// The frame after drawing a disc and its label either as one labelled disc or as the two calls,
// each time on the same backdrop and after the same cached pictures, so a picture kept from an
// earlier placement shows when it is reused where it no longer fits.
std::vector<unsigned char> LabelledFrame(platform::SoftwarePainter& p, bool together, platform::Vec2 at, float radius,
                                         Color disc, const std::string& text, float pixels, Color ink, bool outline) {
    std::vector<unsigned char> ignored;
    Backdrop(p, ignored);
    if (together) {
        p.LabelledDisc(at, radius, disc, text, pixels, ink, outline);
    } else {
        p.FillCircle(at, radius, disc);
        p.Text(text, at, pixels, ink, platform::Painter::Align::Center, true, outline);
    }
    return std::vector<unsigned char>(p.Pixels(), p.Pixels() + kW * kH * 4);
}

}  // namespace

// A ball's number on its body drawn as one picture gives the frame exactly the bytes of the disc
// and then the text: at every sub-pixel placement (the disc's and the line's corners round
// apart), partly off every edge, for lines wider than the disc's solid part and for see-through
// discs and text, which are drawn as the two calls.
TEST(SoftwarePainter, LabelledDiscGivesTheBytesOfTheDiscThenItsText) {
    struct Case {
        const char* name;
        std::string text;
        float radius, pixels;
        Color disc, ink;
        bool outline;
    };
    const Color ball(1.0f, 0xd2 / 255.0f, 0x3f / 255.0f, 1), dark(0x2b / 255.0f, 0x1d / 255.0f, 0, 1);
    const Case cases[] = {
        {"one digit", "5", 11.9f, 12.4f, ball, dark, false},
        {"two digits", "33", 11.9f, 12.4f, ball, dark, false},
        {"rimmed white text", "8", 14.2f, 15.1f, Color(0.3f, 0.2f, 0.8f, 1), Color::White(), true},
        {"fading text", "7", 11.9f, 12.4f, ball, Color(0.1f, 0.1f, 0.1f, 0.45f), false},
        {"wider than the disc", "1024", 8.0f, 12.4f, ball, dark, false},
        {"see-through disc", "4", 11.9f, 12.4f, Color(1, 0.8f, 0.2f, 0.6f), dark, false},
        {"tiny", "9", 3.2f, 4.0f, ball, dark, false},
    };
    platform::SoftwarePainter together(kW, kH), apart(kW, kH);
    const float offsets[] = {0.0f, 0.25f, 0.5f, 0.75f};
    const platform::Vec2 places[] = {{30, 20}, {0.6f, 20}, {60.2f, 19.5f}, {30.3f, 0.4f}, {29.9f, 39.7f}, {-20, 20}};
    for (const Case& c : cases)
        for (platform::Vec2 place : places)
            for (float fx : offsets)
                for (float fy : offsets) {
                    const platform::Vec2 at{place.x + fx, place.y + fy};
                    auto one = LabelledFrame(together, true, at, c.radius, c.disc, c.text, c.pixels, c.ink, c.outline);
                    auto two = LabelledFrame(apart, false, at, c.radius, c.disc, c.text, c.pixels, c.ink, c.outline);
                    ASSERT_EQ(one, two) << c.name << " at " << at.x << ", " << at.y;
                }
}
