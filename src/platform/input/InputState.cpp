/*
 * Replays the events queued since the last frame, in order, into polled state: down and up flags
 * last one frame, held flags and the pointer position carry over.
 */
#include "platform/input/InputState.h"

namespace platform {

void InputState::BeginFrame() {
    // Swapping puts last frame's events in _queued, to be cleared, and reuses both buffers.
    _frame.swap(_queued);
    _queued.clear();
    _pointerDown = _pointerUp = false;
    _keyDown.fill(false);
    _keyUp.fill(false);
    for (const InputEvent& e : _frame) {
        switch (e.type) {
            case InputEvent::Type::PointerDown:
                _pointerDown = true;
                _pointerHeld = true;
                _pointerPosition = e.position;
                break;
            case InputEvent::Type::PointerUp:
                _pointerUp = true;
                _pointerHeld = false;
                _pointerPosition = e.position;
                break;
            case InputEvent::Type::PointerMove:
                _pointerPosition = e.position;
                break;
            case InputEvent::Type::KeyDown:
                // A KeyDown repeated while the key is held is not a new press.
                if (!_keyHeld[Index(e.key)]) _keyDown[Index(e.key)] = true;
                _keyHeld[Index(e.key)] = true;
                break;
            case InputEvent::Type::KeyUp:
                _keyUp[Index(e.key)] = true;
                _keyHeld[Index(e.key)] = false;
                break;
        }
    }
}

}  // namespace platform
