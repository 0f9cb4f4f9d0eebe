#pragma once
#include "platform/core/Behaviour.h"
#include "platform/ui/PointerEventData.h"

namespace Tessoric::Quillmoor {

// Base behaviour of every level, on the level's root object. The manager relays the main
// button's pointer events to the current level's handlers; each does nothing here.
class Level : public platform::Behaviour {
public:
    virtual void OnMainButtonDown(platform::PointerEventData&) {}
    virtual void OnMainButtonBeginDrag(platform::PointerEventData&) {}
    virtual void OnMainButtonDrag(platform::PointerEventData&) {}
    virtual void OnMainButtonEndDrag(platform::PointerEventData&) {}
    virtual void OnMainButtonUp(platform::PointerEventData&) {}
    virtual void OnMainButtonClick(platform::PointerEventData&) {}
};

}  // namespace Tessoric::Quillmoor
