/*
 * Holds one process-wide pause flag and tells listeners, in the order they were added, when it
 * changes.
 */
#include "platform/window/AppPause.h"

#include <vector>

namespace platform {

namespace {
bool g_paused = false;
std::vector<AppPause::Listener>& Listeners() {
    static std::vector<AppPause::Listener> listeners;
    return listeners;
}
}  // namespace

void AppPause::AddListener(Listener listener) { Listeners().push_back(std::move(listener)); }

bool AppPause::Paused() { return g_paused; }

void AppPause::Set(bool paused) {
    // Repeating the current state notifies nobody.
    if (paused == g_paused) return;
    // Set before the calls, so listeners asking Paused() get the new state.
    g_paused = paused;
    for (auto& l : Listeners()) l(paused);
}

}  // namespace platform
