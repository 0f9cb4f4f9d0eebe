#pragma once
#include <array>
#include <vector>

#include "platform/math/Vec2.h"

namespace platform {

// Keys the game polls. Letters and digits use their upper-case ASCII codes.
enum class Key : int {
    None = 0,
    Space = ' ',
    Digit0 = '0', Digit9 = '9',
    A = 'A', B = 'B', C = 'C', M = 'M', Z = 'Z',
    Plus = 256, Minus, Escape, F11, Return,
    Count
};

// One input event as the host saw it; positions in pixels, origin bottom-left.
struct InputEvent {
    enum class Type { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp };
    Type type = Type::PointerMove;
    Vec2 position{};
    Key key = Key::None;
};

// Polled input for the current frame, built from the events the host pushed since the last frame.
class InputState {
public:
    // The screen size until a host sets one: a phone held upright, in pixels.
    static constexpr int kDefaultWidth = 540, kDefaultHeight = 960;

    void Push(const InputEvent& e) { _queued.push_back(e); }
    // Applies the queued events; called by the runtime at the start of a frame.
    void BeginFrame();

    bool PointerDown() const { return _pointerDown; }
    bool PointerHeld() const { return _pointerHeld; }
    bool PointerUp() const { return _pointerUp; }
    Vec2 PointerPosition() const { return _pointerPosition; }

    bool KeyDown(Key k) const { return _keyDown[Index(k)]; }
    bool KeyHeld(Key k) const { return _keyHeld[Index(k)]; }
    bool KeyUp(Key k) const { return _keyUp[Index(k)]; }

    // False while the window has lost the player's attention (unfocused, minimised, in the
    // background); the host sets it and game time stands still meanwhile.
    bool Focused() const { return _focused; }
    void SetFocused(bool focused) { _focused = focused; }

    int ScreenWidth() const { return _width; }
    int ScreenHeight() const { return _height; }
    void SetScreenSize(int w, int h) { _width = w; _height = h; }

    // The events applied this frame, in order (the UI event system replays them).
    const std::vector<InputEvent>& FrameEvents() const { return _frame; }

private:
    static size_t Index(Key k) { return static_cast<size_t>(k) < kKeys ? static_cast<size_t>(k) : 0; }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);

    std::vector<InputEvent> _queued, _frame;
    bool _pointerDown = false, _pointerHeld = false, _pointerUp = false;
    Vec2 _pointerPosition{-1, -1};
    std::array<bool, kKeys> _keyDown{}, _keyHeld{}, _keyUp{};
    int _width = kDefaultWidth, _height = kDefaultHeight;
    bool _focused = true;
};

}  // namespace platform
