#pragma once
#include "platform/ui/PointerEventData.h"

namespace platform {

// Mix into a behaviour to receive UI pointer events on its object (the event system looks for it
// on the hit element and its ancestors, nearest first, for each kind of event).
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
};

}  // namespace platform
