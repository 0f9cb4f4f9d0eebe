#pragma once
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Painter.h"

namespace platform {

// A frame drawn into memory (RGBA bytes): no display, no GPU. By default SoftwarePainter draws
// it, and the same drawing gives the same bytes on every run: headless runs, tests and benchmarks
// draw here. `Painting::Batched` draws it with the window's painter (SdlPainter) on the backend's
// software renderer instead, so tests can set the two painters' pictures side by side.
class OffscreenFrame {
public:
    enum class Painting { Software, Batched };
    OffscreenFrame(int width, int height, Painting painting = Painting::Software);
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
    // Calls into the renderer the last frame took (batched painting; 0 for the software painter).
    size_t DrawCalls() const;

    // The pixel at (x, y) in pixels from the bottom-left corner: r, g, b, a.
    std::array<unsigned char, 4> Pixel(int x, int y) const;
    bool WritePng(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
