/*
 * Wraps a software frame for drawing one chart: Begin clears it and hands out the painter, Axes
 * and the caller draw, and Write ends the frame before saving it. A null from Begin means nothing
 * may be drawn.
 */
#include "app/ChartFrame.h"

namespace app {

platform::Painter* ChartFrame::Begin(const std::filesystem::path& file, std::string& error) {
    if (!_frame.Valid()) {
        error = "cannot draw " + file.string() + ": no software frame";
        return nullptr;
    }
    _frame.Begin();
    platform::Painter& p = _frame.GetPainter();
    p.FillRect({0, 0}, {static_cast<float>(_frame.Width()), static_cast<float>(_frame.Height())}, kBackground);
    return &p;
}

void ChartFrame::Axes(float x0, float y0, float x1, float y1) {
    platform::Painter& p = _frame.GetPainter();
    p.Line({x0, y0}, {x1, y0}, 2, kInk);
    p.Line({x0, y0}, {x0, y1}, 2, kInk);
}

bool ChartFrame::Write(const std::filesystem::path& file, std::string& error) {
    _frame.End();
    if (_frame.WritePng(file, &error)) return true;
    // Fills in a message only when the PNG writer gave none.
    if (error.empty()) error = "cannot write " + file.string();
    return false;
}

}  // namespace app
