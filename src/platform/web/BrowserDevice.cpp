#include "platform/web/BrowserDevice.h"

#include <emscripten.h>

namespace platform {

namespace {

// The game asks every frame: the two media queries are made once and only read after that (each
// window.matchMedia call parses its query anew); a query's `matches` follows the device as it changes.
EM_JS(int, PageHandheld, (), {
    var q = Module['cashfallPointerQueries'];
    if (!q) {
        q = window.matchMedia ? [window.matchMedia('(pointer: coarse)'), window.matchMedia('(hover: hover)')] : [];
        Module['cashfallPointerQueries'] = q;
    }
    var coarse = q.length > 0 && q[0].matches;
    var touch = (navigator.maxTouchPoints || 0) > 0 && !(q.length > 1 && q[1].matches);
    return coarse || touch ? 1 : 0;
});

EM_JS(int, PageCanVibrate, (), { return typeof navigator.vibrate === 'function' ? 1 : 0; });

// A browser may refuse (no user gesture yet, the setting off): that is no error of the game's.
// Before the page's first tap the call is left out: the browser would refuse it, and say so on
// the console each time (which, with DevTools attached, costs a record of the whole call stack).
EM_JS(void, PageVibrate, (const int* pattern, int count), {
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
    var ms = [];
    for (var i = 0; i < count; i++) ms.push(HEAP32[(pattern >> 2) + i]);
    try { navigator.vibrate(ms.length === 1 ? ms[0] : ms); } catch (e) {}
});

}  // namespace

bool BrowserDevice::Handheld() const { return PageHandheld() != 0; }

bool BrowserDevice::CanVibrate() const { return PageCanVibrate() != 0; }

void BrowserDevice::Vibrate(const std::vector<int>& pattern) {
    if (!pattern.empty()) PageVibrate(pattern.data(), static_cast<int>(pattern.size()));
}

}  // namespace platform
