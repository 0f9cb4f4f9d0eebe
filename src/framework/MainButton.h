#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandler.h"

namespace Tessoric::Quillmoor {

class Manager;

// The full-screen UI element that takes all play input and passes it to the manager. One without
// a `_manager` passes its events to the manager among its ancestors: a control laid over the field
// (a lock's unlock button) carries one too, so a press there still aims while the control keeps
// its own click for a tap.
class MainButton : public platform::Behaviour, public platform::PointerHandler {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnBeginDrag(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;
    void OnPointerUp(platform::PointerEventData& e) override;
    void OnPointerClick(platform::PointerEventData& e) override;

private:
    Manager* Target() const;

    platform::Ref<Manager> _manager;
};

}  // namespace Tessoric::Quillmoor
