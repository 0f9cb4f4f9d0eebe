/*
 * Stops and restarts game time according to a set of hold bits kept in the current runtime's
 * settings.
 */
#include "app/PlayPause.h"

#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

namespace app {

namespace {
struct Holds : platform::RuntimeSettings {
    unsigned bits = 0;
};
Holds& Current() { return platform::Runtime::Current().Settings<Holds>(); }
}  // namespace

void PlayPause::Hold(Holder holder, bool on) {
    if (!platform::Runtime::Exists()) return;
    Holds& h = Current();
    const unsigned before = h.bits;
    h.bits = on ? (h.bits | holder) : (h.bits & ~static_cast<unsigned>(holder));
    // Touches the time scale only when the first hold arrives or the last one goes: bits 0, 1, 3,
    // 2, 0 set it to 0 once and back to 1 once.
    if ((before == 0) != (h.bits == 0)) platform::Time::SetScale(h.bits ? 0.0f : 1.0f);
}

bool PlayPause::Held() { return platform::Runtime::Exists() && Current().bits != 0; }

}  // namespace app
