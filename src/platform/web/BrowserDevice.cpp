#include "platform/web/BrowserDevice.h"

#include <emscripten.h>

namespace platform {

namespace {

EM_JS(int, PageHandheld, (), {
    var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    var touch = (navigator.maxTouchPoints || 0) > 0 && !(window.matchMedia && window.matchMedia('(hover: hover)').matches);
    return coarse || touch ? 1 : 0;
});

EM_JS(int, PageCanVibrate, (), { return typeof navigator.vibrate === 'function' ? 1 : 0; });

// A browser may refuse (no user gesture yet, the setting off): that is no error of the game's.
EM_JS(void, PageVibrate, (const int* pattern, int count), {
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
