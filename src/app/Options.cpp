/*
 * Settles how many frames a run makes, checks picture sizes and turns the outcome of argument
 * parsing into options or an exit code.
 */
#include "app/Options.h"

#include <cmath>
#include <iostream>
#include <utility>

namespace app {

std::optional<int> Options::FrameLimit() const {
    if (frames) return *frames;
    // Rounds because kFrameTime is a float slightly above 1/60: 2 seconds give 119.99999 frames,
    // which truncation would make 119 instead of 120.
    if (seconds) return static_cast<int>(std::lround(*seconds / kFrameTime));
    if (headless) return kDefaultHeadlessFrames;
    return std::nullopt;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    // At most five digits a side keeps stoi from overflowing. "1080x1920" splits at index 4; a
    // second 'x' fails the digit check below.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 || text.size() - x - 1 > 5) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    int w = std::stoi(text.substr(0, x)), h = std::stoi(text.substr(x + 1));
    if (w < Options::kMinSide || h < Options::kMinSide || w > Options::kMaxSide || h > Options::kMaxSide) return false;
    width = w;
    height = h;
    return true;
}

std::optional<Options> Finish(Options o, const std::string& why, int& exitCode) {
    if (!why.empty()) {
        std::cerr << "cashfall: " << why << "\n";
        exitCode = 2;
        return std::nullopt;
    }
    exitCode = 0;
    return o;
}

}  // namespace app
