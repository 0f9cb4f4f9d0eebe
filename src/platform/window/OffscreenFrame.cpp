/*
 * Draws a frame into memory through one of two painters and lets its pixels be read back or saved.
 * The constructor sets up one painter, or none when SDL fails, and the other methods reach it
 * through Impl, which hides which one is in use. A frame runs from Begin through drawing on
 * GetPainter to End, or is Render alone; pixels are read after that.
 */
#include "platform/window/OffscreenFrame.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/PngWriter.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SoftwarePainter.h"
#include "platform/window/SdlPainter.h"

namespace platform {

struct OffscreenFrame::Impl {
    int width = 1, height = 1;
    std::unique_ptr<SoftwarePainter> software;
    // Batched painting: the window's painter on a software renderer over this surface.
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlPainter> batched;

    // Null when the batched setup failed, which is what Valid reports.
    Painter* Active() const {
        if (software) return software.get();
        return batched.get();
    }
    const unsigned char* Pixels() const {
        if (software) return software->Pixels();
        return surface ? static_cast<const unsigned char*>(surface->pixels) : nullptr;
    }
    int Stride() const { return software ? software->Stride() : surface ? surface->pitch : 0; }
    void Start() {
        if (software) software->BeginFrame();
        else if (batched) batched->BeginFrame();
    }
};

OffscreenFrame::OffscreenFrame(int width, int height, Painting painting) : _impl(std::make_unique<Impl>()) {
    Impl& m = *_impl;
    // A zero or negative size becomes 1, so 0 x -5 gives a 1 x 1 frame.
    m.width = std::max(1, width);
    m.height = std::max(1, height);
    if (painting == Painting::Software) {
        m.software = std::make_unique<SoftwarePainter>(m.width, m.height);
        return;
    }
    // RGBA32 means the bytes r, g, b, a in memory order on any machine, which Pixel relies on.
    m.surface = SDL_CreateRGBSurfaceWithFormat(0, m.width, m.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (m.surface) m.renderer = SDL_CreateSoftwareRenderer(m.surface);
    // Also catches a failed surface, since the renderer is then never made.
    if (!m.renderer) {
        Log::Error(std::string("An offscreen frame for batched painting cannot be made: ") + SDL_GetError());
        return;
    }
    m.batched = std::make_unique<SdlPainter>(m.renderer, m.width, m.height);
}

OffscreenFrame::~OffscreenFrame() {
    Impl& m = *_impl;
    // The painter destroys its textures, which belong to the renderer, and the renderer draws into
    // the surface, so they go in this order.
    m.batched.reset();
    if (m.renderer) SDL_DestroyRenderer(m.renderer);
    if (m.surface) SDL_FreeSurface(m.surface);
}

bool OffscreenFrame::Valid() const { return _impl->Active() != nullptr; }
int OffscreenFrame::Width() const { return _impl->width; }
int OffscreenFrame::Height() const { return _impl->height; }
// Call only when Valid, as the pointer is dereferenced unchecked.
Painter& OffscreenFrame::GetPainter() { return *_impl->Active(); }

void OffscreenFrame::Begin() {
    _impl->Start();
    if (Painter* p = _impl->Active()) p->Clear(Color::Black());
}

void OffscreenFrame::End() {
    Impl& m = *_impl;
    if (m.software) m.software->EndFrame();
    if (!m.batched) return;
    m.batched->EndFrame();
    // SDL may hold draw commands back; flushing them puts the picture in the surface before its
    // pixels are read.
    SDL_RenderFlush(m.renderer);
}

size_t OffscreenFrame::DrawCalls() const { return _impl->batched ? _impl->batched->DrawCalls() : 0; }

void OffscreenFrame::Render() {
    if (!Valid()) return;
    // The scene's drawing starts by clearing the whole frame to its background.
    _impl->Start();
    SceneRenderer::Draw(GetPainter());
    End();
}

std::array<unsigned char, 4> OffscreenFrame::Pixel(int x, int y) const {
    const Impl& m = *_impl;
    const unsigned char* pixels = m.Pixels();
    if (!pixels || x < 0 || y < 0 || x >= m.width || y >= m.height) return {0, 0, 0, 0};
    // Rows are stored top first, so y is flipped: at height 10, y = 0 reads row 9. Stride is in
    // bytes and may exceed 4 * width.
    const unsigned char* px = pixels + static_cast<size_t>(m.height - 1 - y) * static_cast<size_t>(m.Stride()) + 4 * static_cast<size_t>(x);
    return {px[0], px[1], px[2], px[3]};
}

bool OffscreenFrame::WritePng(const std::filesystem::path& file, std::string* error) const {
    const Impl& m = *_impl;
    if (!m.Pixels()) {
        if (error) *error = "no frame";
        return false;
    }
    return PngWriter::Write(file, m.width, m.height, m.Pixels(), m.Stride(), error);
}

}  // namespace platform
