/*
 * Forwards device queries to the installed backend, or to a plain default one while none is
 * installed.
 */
#include "platform/input/Device.h"

#include <utility>

namespace platform {

namespace {
// Function-local, so the slot is constructed before its first use, even during static
// initialisation.
std::shared_ptr<Device::Backend>& Installed() {
    static std::shared_ptr<Device::Backend> backend;
    return backend;
}

Device::Backend& Current() {
    static Device::Backend desktop;
    Device::Backend* b = Installed().get();
    return b ? *b : desktop;
}
}  // namespace

bool Device::Handheld() { return Current().Handheld(); }

bool Device::CanVibrate() { return Current().CanVibrate(); }

void Device::Vibrate(const std::vector<int>& pattern) {
    // An empty pattern stops here and never reaches the backend.
    if (!pattern.empty() && Current().CanVibrate()) Current().Vibrate(pattern);
}

std::shared_ptr<Device::Backend> Device::Use(std::shared_ptr<Device::Backend> backend) {
    return std::exchange(Installed(), std::move(backend));
}

}  // namespace platform
