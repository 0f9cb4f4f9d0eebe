/*
 * Owns a software painter and exposes it as a frame in memory. Render runs Begin, the scene
 * drawing and End in that order; code that draws through GetPainter itself makes the same two
 * calls around its drawing. Pixel and WritePng read the painter's buffer directly.
 */
#include "platform/window/OffscreenFrame.h"

#include "platform/render/SceneRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/render/SoftwarePainter.h"

namespace platform {

struct OffscreenFrame::Impl {
    std::unique_ptr<SoftwarePainter> painter;
};

OffscreenFrame::OffscreenFrame(int width, int height) : _impl(std::make_unique<Impl>()) {
    _impl->painter = std::make_unique<SoftwarePainter>(width, height);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
OffscreenFrame::~OffscreenFrame() = default;

bool OffscreenFrame::Valid() const { return _impl->painter != nullptr; }
int OffscreenFrame::Width() const { return _impl->painter->Width(); }
int OffscreenFrame::Height() const { return _impl->painter->Height(); }
Painter& OffscreenFrame::GetPainter() { return *_impl->painter; }

void OffscreenFrame::Begin() {
    _impl->painter->BeginFrame();
    // Clearing keeps the previous frame from showing through.
    _impl->painter->Clear(Color::Black());
}

void OffscreenFrame::End() { _impl->painter->EndFrame(); }

void OffscreenFrame::Render() {
    Begin();
    SceneRenderer::Draw(*_impl->painter);
    End();
}

std::array<unsigned char, 4> OffscreenFrame::Pixel(int x, int y) const {
    const SoftwarePainter& p = *_impl->painter;
    if (x < 0 || y < 0 || x >= p.Width() || y >= p.Height()) return {0, 0, 0, 0};
    // The buffer starts with the top row, so y is flipped: at height 100, y = 0 reads row 99. The
    // stride counts bytes.
    const unsigned char* px = p.Pixels() + static_cast<size_t>(p.Height() - 1 - y) * static_cast<size_t>(p.Stride()) + 4 * static_cast<size_t>(x);
    return {px[0], px[1], px[2], px[3]};
}

bool OffscreenFrame::WritePng(const std::filesystem::path& file, std::string* error) const {
    const SoftwarePainter& p = *_impl->painter;
    return PngWriter::Write(file, p.Width(), p.Height(), p.Pixels(), p.Stride(), error);
}

}  // namespace platform
