/*
 * Owns the SDL window and renderer, turns SDL events into input events and draws the scene through
 * one of two painters. Open must succeed before events are pumped or frames drawn. PumpEvents
 * first refits the picture to the renderer's output, then drains the queue, updating the pause
 * flags and pushing pointer and key events. Render clears, lets the scene renderer draw and
 * presents. Whether the in-memory painter exists decides the path: with it, its pixels are
 * uploaded to one texture and copied to the output; without it, the scene goes straight to the
 * renderer.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/PngWriter.h"
#include "platform/window/SdlPainter.h"
#include "platform/render/SoftwarePainter.h"

namespace platform {

namespace {
// SDL's letter and digit codes are contiguous, so an offset is enough: SDLK_c is 2 past SDLK_a and
// becomes 'A' + 2, which is 'C'. This relies on Key using the upper-case character codes for its
// letters and digits. Keys that map to None are dropped by PumpEvents.
Key KeyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>('0' + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        // SDL reports the key without its modifiers, so where plus is typed as Shift and equals,
        // the press arrives as SDLK_EQUALS.
        case SDLK_PLUS: case SDLK_EQUALS: case SDLK_KP_PLUS: return Key::Plus;
        case SDLK_MINUS: case SDLK_KP_MINUS: return Key::Minus;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_F11: return Key::F11;
        case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
        default: return Key::None;
    }
}
}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // A duration, not a point in time: Draw turns it into a new deadline for each frame.
    std::optional<std::chrono::steady_clock::duration> glyphsPerFrame;
    std::unique_ptr<SdlPainter> painter;
    // Software mode: frames are drawn in memory by our own painter and shown as one texture.
    bool software = false;
    // Non-null selects the software path in Draw, Active and WritePng. The SdlPainter is made in
    // both modes.
    std::unique_ptr<SoftwarePainter> soft;
    // Has the same size as soft and is remade together with it. It is null when SDL could not
    // create it, and Draw then skips the upload and copy.
    SDL_Texture* frame = nullptr;
    bool videoInit = false;
    bool minimised = false, background = false, unfocused = false, pauseWhenUnfocused = true;
    int width = 540, height = 960;  // the picture in pixels: the renderer's whole output
    int outputW = 0, outputH = 0;   // the renderer's output the picture was fitted to
    float pointerScaleX = 1, pointerScaleY = 1;  // output pixels per window unit (high density)
    std::function<void(const InputEvent&)> listener;
    std::function<void()> onBackground;
    size_t drawCalls = 0;

    // The picture is the renderer's whole output: the scene fits its reference view into whatever
    // shape the window has (the camera and the canvases decide), so nothing is letterboxed.
    void FitPicture(InputState* input) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        // An output without area keeps the previous picture size, so no painter or texture is made
        // with a zero dimension.
        if (ow <= 0 || oh <= 0) return;
        // The test of soft lets a software window through at an unchanged size after a device
        // reset has dropped its painter. The screen size is still passed on here, because the fit
        // made in Open had no input to give it to.
        if (ow == outputW && oh == outputH && (!software || soft)) {
            if (input) input->SetScreenSize(width, height);
            return;
        }
        outputW = width = ow;
        outputH = height = oh;
        // No logical size: the picture is drawn in output pixels over the whole output, and
        // pointer positions (window units) are scaled to them here (PumpEvents).
        SDL_RenderSetLogicalSize(renderer, 0, 0);
        SDL_RenderSetViewport(renderer, nullptr);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        // A window 540 units wide with an output of 1080 pixels gives a scale of 2. A window size
        // of zero falls back to 1 instead of dividing by it.
        pointerScaleX = ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1;
        pointerScaleY = wh > 0 ? static_cast<float>(oh) / static_cast<float>(wh) : 1;
        if (painter) painter->SetSize(width, height);
        // Painter and texture are replaced as a pair, because Draw uploads the painter's whole
        // buffer into the texture and their sizes must agree.
        if (software && (!soft || soft->Width() != width || soft->Height() != height)) {
            soft = std::make_unique<SoftwarePainter>(width, height);
            if (frame) SDL_DestroyTexture(frame);
            frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        }
        if (input) input->SetScreenSize(width, height);
    }

    // The input state takes the event before the listener hears of it, so a listener that reads
    // the state finds the event already pushed.
    void Push(InputState& input, InputEvent e) {
        input.Push(e);
        if (listener) listener(e);
    }


    // Needs a successful Open: before it both painters are null and the dereference would be
    // invalid.
    Painter& Active() { return soft ? static_cast<Painter&>(*soft) : *painter; }

    void Draw() {
        // A resize can leave the renderer's viewport at the old size until it sees the event.
        SDL_RenderSetViewport(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (soft) {
            soft->BeginFrame();
            SceneRenderer::Draw(*soft);
            soft->EndFrame();
            // The one call counted here is the clear above; a successful path through the texture
            // copy brings it to 2.
            drawCalls = 1;
            if (frame) {
                SDL_UpdateTexture(frame, nullptr, soft->Pixels(), soft->Stride());
                SDL_RenderCopy(renderer, frame, nullptr, nullptr);
                ++drawCalls;
            }
            return;
        }
        painter->BeginFrame();
        // The deadline is absolute, so it is worked out again at the start of each frame, before
        // the scene asks for text.
        if (glyphsPerFrame) painter->LimitNewGlyphs(std::chrono::steady_clock::now() + *glyphsPerFrame);
        SceneRenderer::Draw(*painter);
        painter->EndFrame();
        drawCalls = 1 + painter->DrawCalls();
    }
};

Window::Window() : _impl(std::make_unique<Impl>()) {}

Window::~Window() {
    // The painter and the frame texture go before the renderer they belong to. Destroying an SDL
    // renderer frees its textures, so the reverse order would leave both holding dead handles.
    _impl->painter.reset();
    if (_impl->frame) SDL_DestroyTexture(_impl->frame);
    if (_impl->renderer) SDL_DestroyRenderer(_impl->renderer);
    if (_impl->window) SDL_DestroyWindow(_impl->window);
    if (_impl->videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A failure part way leaves what was already made in the Impl, and the destructor releases it.
bool Window::Open(const Settings& s, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // Recorded at once, so the destructor also shuts the subsystem down when a later step fails.
    _impl->videoInit = true;
    _impl->pauseWhenUnfocused = s.pauseWhenUnfocused;
    // The 2D renderer never tests depth: a depth buffer would only cost memory and, in the
    // browser, time to make the canvas's context.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    _impl->window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    _impl->software = s.software;
    _impl->renderer = SDL_CreateRenderer(_impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // This fallback is SDL's own software renderer and has nothing to do with the software
    // setting, which chooses the painter. Either renderer can show the in-memory painter's
    // texture.
    if (!_impl->renderer) _impl->renderer = SDL_CreateRenderer(_impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!_impl->renderer) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        return false;
    }
    _impl->painter = std::make_unique<SdlPainter>(_impl->renderer, s.width, s.height);
    // The painter was made with the window size in screen units; this call gives it the output
    // size in pixels. There is no input state yet, so the first PumpEvents delivers the screen
    // size.
    _impl->FitPicture(nullptr);
    return true;
}

size_t Window::DrawCalls() const { return _impl->drawCalls; }

void Window::LimitNewGlyphs(std::optional<std::chrono::steady_clock::duration> perFrame) {
    _impl->glyphsPerFrame = perFrame;
    // Draw leaves the painter's deadline alone when no limit is set, so the last one has to be
    // lifted here. Otherwise it would stay in the past and keep holding new text back.
    if (!perFrame && _impl->painter) _impl->painter->LimitNewGlyphs(std::nullopt);
}

// Draw applies the glyph limit to the SdlPainter alone, so a frame from the in-memory painter
// counts as complete, as does the state before Open.
bool Window::FrameComplete() const { return _impl->soft || !_impl->painter || !_impl->painter->TextHeldBack(); }

std::string Window::RendererName() const {
    SDL_RendererInfo info{};
    if (_impl->renderer && SDL_GetRendererInfo(_impl->renderer, &info) == 0)
        return _impl->software ? std::string("own software painter on ") + info.name : std::string(info.name);
    return "none";
}

bool Window::PumpEvents(InputState& input) {
    Impl& m = *_impl;
    // Fitting before the queue is read gives the pointer events below the current scale and
    // height, even if no size event has arrived.
    m.FitPicture(&input);
    bool running = true;
    SDL_Event e;
    auto point = [&](float x, float y) {
        // SDL measures y downwards from the top, the input upwards from the bottom. With a height
        // of 1920 and a scale of 2, a window y of 100 becomes 1920 - 200 = 1720.
        return Vec2{x * m.pointerScaleX, static_cast<float>(m.height) - y * m.pointerScaleY};
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                // The loop goes on after a quit, so events queued behind it are still delivered
                // before false is returned.
                running = false;
                if (m.onBackground) m.onBackground();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                m.background = true;
                if (m.onBackground) m.onBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                m.background = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) m.minimised = true;
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    m.minimised = false;
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m.FitPicture(&input);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.unfocused = true;
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) m.unfocused = false;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                m.painter->DropTextures();
                if (m.frame) SDL_DestroyTexture(m.frame);
                m.frame = nullptr;
                // Dropping the painter makes FitPicture pass its early return although the size is
                // the same, and so rebuilds painter and texture. With the accelerated painter
                // there is nothing to rebuild here, and DropTextures is enough.
                m.soft.reset();
                m.FitPicture(&input);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    m.Push(input, {InputEvent::Type::PointerDown, point(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), Key::None});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    m.Push(input, {InputEvent::Type::PointerUp, point(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), Key::None});
                break;
            case SDL_MOUSEMOTION:
                m.Push(input, {InputEvent::Type::PointerMove, point(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), Key::None});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat is ignored, so holding a key gives one KeyDown until it is released.
                if (e.key.repeat) break;
                Key k = KeyOf(e.key.keysym.sym);
                if (k == Key::None) break;
                bool down = e.type == SDL_KEYDOWN;
                // F11 is handled here and still pushed as an ordinary key event afterwards.
                if (down && k == Key::F11) ToggleFullscreen();
                m.Push(input, {down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, {}, k});
                break;
            }
            default:
                break;
        }
    }
    return running;
}

bool Window::Paused() const {
    // Lost focus is tracked whatever the setting says, but it pauses only with pauseWhenUnfocused
    // on.
    return _impl->minimised || _impl->background || (_impl->pauseWhenUnfocused && _impl->unfocused);
}

void Window::SetEventListener(std::function<void(const InputEvent&)> listener) { _impl->listener = std::move(listener); }

void Window::SetBackgroundListener(std::function<void()> listener) { _impl->onBackground = std::move(listener); }

// In software mode the reference ends with the next resize or device reset, which replaces the
// painter, so fetch it again after PumpEvents.
Painter& Window::GetPainter() { return _impl->Active(); }

void Window::Render() {
    _impl->Draw();
    SDL_RenderPresent(_impl->renderer);
}

void Window::RenderWarmUp() {
    Impl& m = *_impl;
    // The in-memory painter gains nothing from this frame, so software mode shows none.
    if (m.soft || !m.painter) return;
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
    SDL_RenderClear(m.renderer);
    m.painter->BeginFrame();
    // Black on a black clear: the quad makes the painter send geometry without showing anything.
    m.painter->FillRect({0, 0}, {1, 1}, Color{0, 0, 0, 1});
    m.painter->EndFrame();
    SDL_RenderPresent(m.renderer);
}

bool Window::WritePng(const std::filesystem::path& file, std::string& error) {
    Impl& m = *_impl;
    // The presented buffer cannot be read back: draw the frame again and read it before showing.
    m.Draw();
    // These pixels lie in the painter's own memory and outlast the present, so they can be written
    // after it.
    if (m.soft) {
        SDL_RenderPresent(m.renderer);
        return PngWriter::Write(file, m.soft->Width(), m.soft->Height(), m.soft->Pixels(), m.soft->Stride(), &error);
    }
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m.renderer, &ow, &oh);
    // Four bytes a pixel, rows packed without padding: 540 by 960 takes 2,073,600 bytes. Widening
    // before the multiplication keeps the product out of int range limits.
    std::vector<unsigned char> pixels(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 4);
    if (SDL_RenderReadPixels(m.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), ow * 4) != 0) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // Presenting comes after the read, since the back buffer's content is undefined once it has
    // been shown.
    SDL_RenderPresent(m.renderer);
    return PngWriter::Write(file, ow, oh, pixels.data(), ow * 4, &error);
}

void Window::SetSize(int width, int height) { SDL_SetWindowSize(_impl->window, width, height); }

void Window::ToggleFullscreen() {
    // The flag is a mask that includes the plain fullscreen bit, so either kind of fullscreen
    // counts as on and is switched back to a window. The new output size is picked up by
    // FitPicture in PumpEvents.
    bool full = SDL_GetWindowFlags(_impl->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(_impl->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace platform
