#pragma once
#include "platform/core/Behaviour.h"
#include "platform/ui/PointerHandler.h"

// A control that lies over the field (a lock's unlock button) and still lets a press there play:
// its press, drags and release go on to the manager's main-button relays, as a press beside it
// would (aiming, and hiding the title card), while the control keeps its own click, so it acts
// on a tap only. The manager is found among the object's ancestors.
class FieldPress : public platform::Behaviour, public platform::PointerHandler {
public:
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnBeginDrag(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;
};
