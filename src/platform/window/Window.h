#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/InputState.h"

namespace platform {

class Painter;

// The game's resizable portrait window. The picture fills the window at the display's full pixel
// density, whatever its shape (the scene fits its reference view in it); the input's screen size is
// that picture in pixels, and pointer positions are pixels in it from its bottom-left corner. F11 toggles
// fullscreen. While minimised, in the background or (by setting) unfocused the window reports Paused.
class Window {
public:
    struct Settings {
        int width = 540, height = 960;  // window size in screen units
        std::string title = "Cashfall";
        // Draw frames in memory with our own software painter and show them as one texture
        // (the same pixels as headless runs); otherwise draw with the accelerated renderer.
        bool software = false;
        // Also pause while the window does not have the keyboard focus.
        bool pauseWhenUnfocused = true;
    };

    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False with `error` set when no window or renderer could be made.
    bool Open(const Settings& settings, std::string& error);
    // Moves the pending window events into `input`; false once the user asked to quit.
    bool PumpEvents(InputState& input);
    bool Paused() const;
    // Called for every input event pushed (recording a session); may be empty.
    void SetEventListener(std::function<void(const InputEvent&)> listener);
    // Called when the app is about to go to the background or quit: flush saves.
    void SetBackgroundListener(std::function<void()> listener);

    // Draws the runtime's scenes and shows them.
    void Render();
    // Draws and shows a frame of one tiny quad: the renderer's first drawing (its program linked,
    // the atlas made) then takes a frame of its own instead of the first frame of the scene's.
    void RenderWarmUp();
    // Each frame makes glyphs it has not drawn before for at most `perFrame` from its start, and
    // leaves out text that needs more (a start that must not hold the page's thread for long);
    // no limit (the default) draws all. FrameComplete: the last frame left nothing out.
    void LimitNewGlyphs(std::optional<std::chrono::steady_clock::duration> perFrame);
    bool FrameComplete() const;
    Painter& GetPainter();
    // The last rendered picture as PNG.
    bool WritePng(const std::filesystem::path& file, std::string& error);
    void ToggleFullscreen();
    // Resizes the window (screen units); the picture follows on the next PumpEvents.
    void SetSize(int width, int height);
    // Calls into the renderer that drew the last frame (clears, geometry batches, texture copies).
    size_t DrawCalls() const;
    // Name of the renderer in use ("software", "opengl", ...).
    std::string RendererName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
