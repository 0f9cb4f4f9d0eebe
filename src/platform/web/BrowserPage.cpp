#include "platform/web/BrowserPage.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/resources/Resources.h"
#include "platform/save/SaveStore.h"

namespace platform {

namespace {

std::function<void()> g_frame;
std::function<void(bool)> g_visibility;
// The asset folders the page fetches after the first frame, until they have arrived.
std::vector<std::string> g_lateFolders;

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

// The log's lines reach the console (through standard error's own path) once the frame's script
// has returned, in the order they were written. With DevTools attached a console message costs
// the page a record of the script's whole call stack: 0.1 ms from a shallow one, 0.6 ms from 60
// frames deep, more from inside the game's frame, which held up the frames that wrote a line by
// 1 to 2 ms. A frame that fails part way still has its lines written: the queue is a microtask.
EM_JS(void, QueueLogLine, (const char* text), {
    var queue = Module['cashfallLogLines'];
    if (!queue) queue = Module['cashfallLogLines'] = [];
    queue.push(UTF8ToString(text));
    if (queue.length > 1) return;
    queueMicrotask(function() {
        var lines = Module['cashfallLogLines'];
        Module['cashfallLogLines'] = [];
        for (var i = 0; i < lines.length; i++) err(lines[i]);
    });
});

EM_JS(void, StartStats, (), { window['cashfallStats'] = {}; });
EM_JS(void, SetStat, (const char* name, double value), { window['cashfallStats'][UTF8ToString(name)] = value; });

EM_JS(void, ShowSetUpStep, (int done, int steps), {
    if (Module['cashfallSetUp']) Module['cashfallSetUp'](done, steps);
});

EM_JS(void, ShowFirstFrame, (), {
    if (Module['cashfallFirstFrame']) Module['cashfallFirstFrame']();
});

// The folders the page brings in after the first frame (Module.cashfallLateFolders), one a line;
// the caller frees the text.
EM_JS(char*, LateFolders, (), {
    var folders = Module['cashfallLateFolders'] || [];
    return allocateUTF8(folders.join('\n'));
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

// The page has placed the late folders' files under the assets folder, or given up on them:
// the loads waiting for them go ahead (and find nothing where the fetch failed).
extern "C" EMSCRIPTEN_KEEPALIVE void cashfall_late_files_arrived() {
    for (const auto& folder : std::exchange(g_lateFolders, {})) Resources::FolderArrived(folder);
}

void BrowserPage::RunFrames(std::function<void()> frame) {
    g_frame = std::move(frame);
    // Before any frame asks for a sound: loads under these folders wait for them.
    if (char* text = LateFolders()) {
        std::string lines(text);
        std::free(text);
        for (size_t at = 0; at < lines.size();) {
            size_t end = std::min(lines.find('\n', at), lines.size());
            if (end > at) {
                g_lateFolders.push_back(lines.substr(at, end - at));
                Resources::ExpectFolder(g_lateFolders.back());
            }
            at = end + 1;
        }
    }
    WatchPage();
    Log::SetSink([](const Log::Line& line) { QueueLogLine(Log::Printed(line).c_str()); });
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
