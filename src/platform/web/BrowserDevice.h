#pragma once
#include "platform/input/Device.h"

namespace platform {

// The device a browser page runs on: handheld when its main pointer is a finger (a coarse
// pointer, or touch points and no hover), and a motor where the page has navigator.vibrate.
class BrowserDevice : public Device::Backend {
public:
    bool Handheld() const override;
    bool CanVibrate() const override;
    void Vibrate(const std::vector<int>& pattern) override;
};

}  // namespace platform
