#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandler.h"

namespace Tessoric::Quillmoor {

class Manager;

// The full-screen UI element that takes all play input and passes it to the manager.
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
    platform::Ref<Manager> _manager;
};

}  // namespace Tessoric::Quillmoor
