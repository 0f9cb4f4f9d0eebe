/*
 * Splits marked-up text into lines of styled runs in one left-to-right scan. Characters gather in
 * a pending string, which a line break or a recognised tag flushes as a run before the style
 * changes, so each run keeps the style its characters were read under. Colours nest on a stack
 * with the base colour at the bottom; bold nests as a counter.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <cstdlib>

namespace platform {

namespace {
bool ParseColorValue(const std::string& v, Color& out) {
    static const std::pair<const char*, Color> kNames[] = {
        {"white", Color::White()}, {"black", Color::Black()}, {"red", Color::Red()},
        {"green", {0, 1, 0, 1}},   {"blue", {0, 0, 1, 1}},    {"yellow", {1, 0.92f, 0.016f, 1}}};
    for (auto& [name, c] : kNames)
        if (v == name) return out = c, true;
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    // strtol would stop at a bad digit without complaint, so the digits are checked first.
    for (size_t i = 1; i < v.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(v[i]))) return false;
    auto byte = [&](size_t i) { return static_cast<float>(std::strtol(v.substr(i, 2).c_str(), nullptr, 16)) / 255.0f; };
    out = {byte(1), byte(3), byte(5), v.size() == 9 ? byte(7) : 1.0f};
    return true;
}
}  // namespace

std::vector<RichText::Line> RichText::Parse(const std::string& text, Color base, bool bold) {
    // One line exists from the start, so empty text gives one empty line and lines.back() is
    // valid.
    std::vector<Line> lines(1);
    std::vector<Color> colors{base};
    int boldDepth = 0;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        Line& line = lines.back();
        Color c = colors.back();
        bool b = bold || boldDepth > 0;
        // Tags that change nothing in the end don't split a run: "a<b></b>c" gives the single run
        // "ac".
        if (!line.empty() && line.back().color == c && line.back().bold == b) line.back().text += pending;
        else line.push_back({pending, c, b});
        pending.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '\n') {
            flush();
            lines.emplace_back();
            continue;
        }
        if (ch == '<') {
            size_t end = text.find('>', i);
            if (end != std::string::npos) {
                std::string tag = text.substr(i + 1, end - i - 1);
                bool handled = true;
                Color c;
                if (tag == "b") {
                    flush();
                    ++boldDepth;
                } else if (tag == "/b" && boldDepth > 0) {
                    flush();
                    --boldDepth;
                } else if (tag.rfind("color=", 0) == 0 && ParseColorValue(tag.substr(6), c)) {
                    flush();
                    // A base alpha of 0.5 halves the tag's own alpha, so a faded text fades its
                    // coloured parts too.
                    c.a *= base.a;
                    colors.push_back(c);
                } else if (tag == "/color" && colors.size() > 1) {
                    flush();
                    colors.pop_back();
                } else {
                    handled = false;
                }
                if (handled) {
                    i = end;
                    continue;
                }
            }
        }
        // An unhandled '<' lands here alone and the scan goes on right after it: in "a < <b>x</b>"
        // the first '<' is shown and <b> still works.
        pending += ch;
    }
    flush();
    return lines;
}

}  // namespace platform
