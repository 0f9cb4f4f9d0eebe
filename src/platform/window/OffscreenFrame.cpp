#include "platform/window/OffscreenFrame.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/window/PngWriter.h"
#include "platform/window/SdlPainter.h"

namespace platform {

struct OffscreenFrame::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlPainter> painter;
};

// ABGR8888 is R, G, B, A in memory on little-endian machines: the bytes PNG wants.
OffscreenFrame::OffscreenFrame(int width, int height) : _impl(std::make_unique<Impl>()) {
    _impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (_impl->surface) _impl->renderer = SDL_CreateSoftwareRenderer(_impl->surface);
    if (!_impl->renderer) {
        Log::Error(std::string("Offscreen frame cannot be made: ") + SDL_GetError());
        return;
    }
    _impl->painter = std::make_unique<SdlPainter>(_impl->renderer, width, height);
}

OffscreenFrame::~OffscreenFrame() {
    _impl->painter.reset();
    if (_impl->renderer) SDL_DestroyRenderer(_impl->renderer);
    if (_impl->surface) SDL_FreeSurface(_impl->surface);
}

bool OffscreenFrame::Valid() const { return _impl->painter != nullptr; }
int OffscreenFrame::Width() const { return _impl->surface ? _impl->surface->w : 0; }
int OffscreenFrame::Height() const { return _impl->surface ? _impl->surface->h : 0; }
Painter& OffscreenFrame::GetPainter() { return *_impl->painter; }

void OffscreenFrame::Begin() {
    if (!Valid()) return;
    _impl->painter->BeginFrame();
    SDL_SetRenderDrawColor(_impl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(_impl->renderer);
}

void OffscreenFrame::End() {
    if (!Valid()) return;
    _impl->painter->EndFrame();
    SDL_RenderFlush(_impl->renderer);
}

void OffscreenFrame::Render() {
    if (!Valid()) return;
    Begin();
    SceneRenderer::Draw(*_impl->painter);
    End();
}

std::array<unsigned char, 4> OffscreenFrame::Pixel(int x, int y) const {
    SDL_Surface* s = _impl->surface;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
    const auto* row = static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(s->h - 1 - y) * s->pitch;
    const unsigned char* p = row + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

bool OffscreenFrame::WritePng(const std::filesystem::path& file, std::string* error) const {
    SDL_Surface* s = _impl->surface;
    if (!s) {
        if (error) *error = "no frame";
        return false;
    }
    return PngWriter::Write(file, s->w, s->h, static_cast<const unsigned char*>(s->pixels), s->pitch, error);
}

}  // namespace platform
