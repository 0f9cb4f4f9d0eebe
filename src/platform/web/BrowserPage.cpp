#include "platform/web/BrowserPage.h"

#include <emscripten.h>

#include <cstdint>
#include <utility>

#include "platform/core/Runtime.h"
#include "platform/save/SaveStore.h"

namespace platform {

namespace {

std::function<void()> g_frame;
std::function<void(bool)> g_visibility;

void FrameThunk() {
    if (g_frame) g_frame();
}

// The page's events reach C++ through cashfall_page_visibility.
EM_JS(void, WatchPage, (), {
    var tell = function(hidden) { _cashfall_page_visibility(hidden ? 1 : 0); };
    document.addEventListener('visibilitychange', function() { tell(document.visibilityState === 'hidden'); });
    window.addEventListener('pagehide', function() { tell(true); });
    window.addEventListener('pageshow', function() { tell(document.visibilityState === 'hidden'); });
});

EM_JS(int, PageHidden, (), { return document.visibilityState === 'hidden' ? 1 : 0; });

// 1 while the last copy failed, so the next frame tries again.
EM_JS(int, PersistSaveFolder, (), {
    var saves = Module['cashfallSaves'];
    if (!saves) return 0;
    saves.persist();
    return saves.retrying() ? 1 : 0;
});

EM_JS(void, StartStats, (), { window['cashfallStats'] = {}; });
EM_JS(void, SetStat, (const char* name, double value), { window['cashfallStats'][UTF8ToString(name)] = value; });

EM_JS(void, ShowSetUpStep, (int done, int steps), {
    if (Module['cashfallSetUp']) Module['cashfallSetUp'](done, steps);
});

EM_JS(void, ShowFirstFrame, (), {
    if (Module['cashfallFirstFrame']) Module['cashfallFirstFrame']();
});

EM_JS(void, ShowFailure, (const char* message), {
    if (Module['cashfallFail']) Module['cashfallFail'](UTF8ToString(message));
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void cashfall_page_visibility(int hidden) {
    if (g_visibility) g_visibility(hidden != 0);
    // Whatever the listener wrote goes to IndexedDB now: a hidden page may never run again.
    if (hidden) PersistSaveFolder();
}

void BrowserPage::RunFrames(std::function<void()> frame) {
    g_frame = std::move(frame);
    WatchPage();
    // 0 frames a second: the browser's display refresh paces the frames. Simulating an infinite
    // loop leaves the caller's stack in place, so its objects live on for the frames.
    emscripten_set_main_loop(FrameThunk, 0, 1);
    __builtin_unreachable();
}

bool BrowserPage::Hidden() { return PageHidden() != 0; }

void BrowserPage::SetVisibilityListener(std::function<void(bool)> listener) { g_visibility = std::move(listener); }

void BrowserPage::PersistSaves() {
    // Finding what changed walks the folder in the page's script, a cost every frame would pay
    // although most frames write nothing: the store counts its file changes, so the walk runs only
    // after one (or while a failed copy waits for its next try).
    static std::uint64_t copied = UINT64_MAX;
    static bool retrying = false;
    SaveStore* store = Runtime::Exists() ? Runtime::Current().Store() : nullptr;
    const std::uint64_t changes = store ? store->FileChanges() : copied + 1;
    if (changes == copied && !retrying) return;
    copied = changes;
    retrying = PersistSaveFolder() != 0;
}

void BrowserPage::Publish(const std::vector<std::pair<const char*, double>>& figures) {
    StartStats();
    for (const auto& [name, value] : figures) SetStat(name, value);
}

void BrowserPage::StopFrames() { emscripten_cancel_main_loop(); }

void BrowserPage::ShowSetUp(int done, int steps) { ShowSetUpStep(done, steps); }

void BrowserPage::FirstFrameShown() { ShowFirstFrame(); }

void BrowserPage::ShowError(const std::string& message) { ShowFailure(message.c_str()); }

}  // namespace platform
