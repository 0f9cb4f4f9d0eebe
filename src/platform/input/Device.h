#pragma once
#include <memory>
#include <vector>

namespace platform {

// What the device offers beyond a screen and a pointer: whether it is held in the hand (a phone or
// a tablet, whose pointer is a finger) and whether it has a vibration motor. The host installs the
// backend for its device; without one the device is a desktop: not handheld, no motor.
class Device {
public:
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual bool Handheld() const { return false; }
        virtual bool CanVibrate() const { return false; }
        // Milliseconds on, off, on, ...; a new pattern replaces one still running.
        virtual void Vibrate(const std::vector<int>& pattern) { (void)pattern; }
    };

    static bool Handheld();
    static bool CanVibrate();
    // Does nothing where there is no motor.
    static void Vibrate(const std::vector<int>& pattern);

    // Makes `backend` the device's; null goes back to the desktop. Returns the previous one.
    static std::shared_ptr<Backend> Use(std::shared_ptr<Backend> backend);
};

}  // namespace platform
