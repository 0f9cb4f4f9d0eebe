#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What surrounds the program, which is where the desktop and the browser builds differ for a host.
// On the desktop nothing does: the host runs its own frame loop and has a CPU clock per thread.
// In a browser the web page runs the frames, hides and shows the game, keeps the saves and shows
// the loading screen. Each build links its own implementation (platform/desktop, platform/web).
class Shell {
public:
    // The web page the program runs in.
    class Page {
    public:
        virtual ~Page() = default;
        // Calls `frame` once per display refresh from now on; never returns to the caller, whose
        // locals stay alive for the frames.
        virtual void RunFrames(std::function<void()> frame) = 0;
        // No more frames: the game could not start, and the page says why (ShowError).
        virtual void StopFrames() = 0;
        // Called as the page is hidden or shown (hidden = true also when it is going away); no frames
        // run while it is hidden, so this is where saves are written and sound stops.
        virtual void SetVisibilityListener(std::function<void(bool hidden)> listener) = 0;
        // Keeps what the save store wrote since the last call where the page keeps its saves.
        virtual void PersistSaves() = 0;
        // Publishes named figures (frames, frame milliseconds, what the host counts) for the page's
        // scripts and tests.
        virtual void Publish(const std::vector<std::pair<const char*, double>>& figures) = 0;
        // The loading screen's last stretch: `done` of `steps` set-up steps are behind.
        virtual void ShowSetUp(int done, int steps) = 0;
        // The first frame was shown: the loading screen goes.
        virtual void FirstFrameShown() = 0;
        // The game cannot run here: the loading screen says why instead of waiting on.
        virtual void ShowError(const std::string& message) = 0;
        // Game code asks the device whether it is handheld and vibrates it without knowing the
        // host: from now on it asks the one the page runs on.
        virtual void UseDevice() = 0;
    };

    // The page that runs the frames; null on the desktop.
    static Page* CurrentPage();
    // Whether this build runs only inside a page (the browser): its hosts need no window or
    // headless loop of their own, whose code then stays out of the page's download.
#ifdef __EMSCRIPTEN__
    static constexpr bool kPageOnly = true;
#else
    static constexpr bool kPageOnly = false;
#endif
    // CPU time of the calling thread in milliseconds: what a frame cost, whatever else runs.
    static double ThreadCpuMs();
};

}  // namespace platform
