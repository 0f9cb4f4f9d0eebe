#pragma once
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Painter.h"

namespace platform {

// A frame drawn into memory by SoftwarePainter (RGBA bytes): no display, no GPU, and the same
// drawing gives the same bytes on every run. Headless runs, tests and benchmarks draw here.
class OffscreenFrame {
public:
    OffscreenFrame(int width, int height);
    ~OffscreenFrame();
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    bool Valid() const;
    int Width() const;
    int Height() const;
    Painter& GetPainter();

    // Draws the runtime's scenes (SceneRenderer) as one frame.
    void Render();
    void Begin();
    void End();

    // The pixel at (x, y) in pixels from the bottom-left corner: r, g, b, a.
    std::array<unsigned char, 4> Pixel(int x, int y) const;
    bool WritePng(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
