#pragma once
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"

namespace platform {

class SceneObject;

// Base record of UI events.
struct BaseEventData {
    virtual ~BaseEventData() = default;
};

// One pointer action as the UI event system saw it. Positions are pixels, origin bottom-left.
struct PointerEventData : BaseEventData {
    int pointerId = 0;
    Vec2 position{};
    Vec2 pressPosition{};
    Vec2 delta{};
    // Rises when a press begins; falls when it is released or turns into a drag.
    bool eligibleForClick = false;
    bool dragging = false;
    // The object the press went down on, and the one the pointer is over now.
    Ref<SceneObject> pointerPress;
    Ref<SceneObject> pointerEnter;
};

}  // namespace platform
