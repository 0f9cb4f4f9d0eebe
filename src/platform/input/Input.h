#pragma once
#include "platform/core/Runtime.h"

namespace platform {

// Polling of the primary pointer, keys and screen size for the current frame.
class Input {
public:
    static bool PointerDown() { return State().PointerDown(); }
    static bool PointerHeld() { return State().PointerHeld(); }
    static bool PointerUp() { return State().PointerUp(); }
    // Pixels, origin at the bottom-left corner of the screen.
    static Vec2 PointerPosition() { return State().PointerPosition(); }
    static bool KeyDown(Key k) { return State().KeyDown(k); }
    static bool KeyHeld(Key k) { return State().KeyHeld(k); }
    static bool KeyUp(Key k) { return State().KeyUp(k); }
    static bool Focused() { return State().Focused(); }
    static int ScreenWidth() { return State().ScreenWidth(); }
    static int ScreenHeight() { return State().ScreenHeight(); }

private:
    static InputState& State() { return Runtime::Current().Inputs(); }
};

}  // namespace platform
