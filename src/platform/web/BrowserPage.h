#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The web page the browser build runs in: its frame callbacks, its visibility, the copy of the
// save folder kept in IndexedDB and the figures the page shows its scripts. The page's own script
// (web/shell) mounts the save folder from IndexedDB before the program starts.
class BrowserPage {
public:
    // Calls `frame` once per display refresh from now on; does not return to the caller, whose
    // locals stay alive for the frames.
    [[noreturn]] static void RunFrames(std::function<void()> frame);
    // No more frames: the game could not start, and the page says why (ShowError).
    static void StopFrames();
    // The tab is hidden: another tab, the phone's screen off, the app switcher, or the page going.
    static bool Hidden();
    // Called as the page is hidden or shown (hidden = true also when it is going away); no frames
    // run while it is hidden, so this is where saves are written and sound stops.
    static void SetVisibilityListener(std::function<void(bool hidden)> listener);
    // Copies what the save store wrote since the last call to IndexedDB, in one transaction.
    static void PersistSaves();
    // Publishes named figures (frames, frame milliseconds, what the host counts) on the page as
    // window.cashfallStats, for its scripts and tests.
    static void Publish(const std::vector<std::pair<const char*, double>>& figures);
    // The loading screen's last stretch: `done` of `steps` set-up steps are behind.
    static void ShowSetUp(int done, int steps);
    // The first frame was shown: the loading screen goes.
    static void FirstFrameShown();
    // The game cannot run here: the loading screen says why instead of waiting on.
    static void ShowError(const std::string& message);
};

}  // namespace platform
