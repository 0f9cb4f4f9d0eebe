#pragma once
#include <filesystem>
#include <string>

#include "platform/math/Color.h"
#include "platform/window/OffscreenFrame.h"

namespace app {

// What the designer's charts (the balance plot and the players' spread) share: a software frame
// on a light background, dark ink and light grid lines, the two axes, and the PNG it ends in.
class ChartFrame {
public:
    static constexpr platform::Color kBackground{0.98f, 0.98f, 0.97f, 1};
    static constexpr platform::Color kInk{0.12f, 0.12f, 0.15f, 1};
    static constexpr platform::Color kGrid{0.86f, 0.86f, 0.86f, 1};

    ChartFrame(int width, int height) : _frame(width, height) {}

    // Starts the picture on the cleared background; null, with `error` naming `file`, when there
    // is no software frame to draw on.
    platform::Painter* Begin(const std::filesystem::path& file, std::string& error);
    // The x axis along y0 and the y axis along x0, from the chart's lower left corner (x0, y0) to
    // x1 and y1 (pixels, y up).
    void Axes(float x0, float y0, float x1, float y1);
    // Ends the picture and writes it; false, with `error` naming `file`, when it cannot be written.
    bool Write(const std::filesystem::path& file, std::string& error);

private:
    platform::OffscreenFrame _frame;
};

}  // namespace app
