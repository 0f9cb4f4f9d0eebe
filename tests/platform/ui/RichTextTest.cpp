/*
 * Checks how RichText::Parse splits marked text into lines of runs, each with its own colour and
 * weight. Describe flattens the result into one string, so a case is a pair of input and expected
 * text.
 */
#include <gtest/gtest.h>

#include "platform/ui/RichText.h"

using platform::Color;
using platform::RichText;

namespace {

// Shows just the red channel, and just for colours other than white. Adding 0.5 rounds to the
// nearest byte before the cast cuts the fraction.
std::string Describe(const std::vector<RichText::Line>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += " / ";
        for (auto& r : lines[i]) {
            out += "[" + r.text;
            if (r.bold) out += "|b";
            if (r.color != Color::White()) out += "|c" + std::to_string(static_cast<int>(r.color.r * 255 + 0.5f));
            out += "]";
        }
    }
    return out;
}

TEST(RichText, TagsSplitRunsAndUnknownTagsStayAsText) {
    // A tag left open lasts to the end; a stray closing tag or a bad colour stays as text.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "[plain]"},
        {"a<b>b</b>c", "[a][b|b][c]"},
        {"<color=#800000>x<b>y</b></color>z", "[x|c128][y|b|c128][z]"},
        {"<i>x</i>", "[<i>x</i>]"},
        {"</b>x<color=#zz0000>y", "[</b>x<color=#zz0000>y]"},
        {"one\ntwo", "[one] / [two]"},
        {"<b>open", "[open|b]"},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(Describe(RichText::Parse(text, Color::White(), false)), expected) << text;
}

TEST(RichText, TagColoursKeepTheBaseAlpha) {
    auto lines = RichText::Parse("<color=#00ff00>x</color>", {1, 1, 1, 0.5f}, false);
    ASSERT_EQ(lines[0].size(), 1u);
    EXPECT_EQ(lines[0][0].color, (Color{0, 1, 0, 0.5f}));
}

}  // namespace
