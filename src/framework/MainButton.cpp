/*
 * Forwards the button's pointer callbacks to the manager bound through the serialized field, which
 * passes them on to its current level.
 */
#include "framework/MainButton.h"

#include "framework/Manager.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"

namespace Tessoric::Quillmoor {

namespace {
// The initializer is run for its side effect: it registers the type during static initialization.
const bool kRegistered = platform::BehaviourRegistry::Add<MainButton>("Tessoric.Quillmoor.MainButton");
}

void MainButton::Fields(platform::FieldVisitor& f) { f("_manager", _manager); }

// An empty manager is a configuration error: the event is lost.
void MainButton::OnPointerDown(platform::PointerEventData& e) {
    // Passing the address selects the manager's public overload, which also hides the start panel;
    // the overload taking a reference is protected.
    if (_manager) _manager->OnMainButtonDown(&e);
}
void MainButton::OnBeginDrag(platform::PointerEventData& e) {
    if (_manager) _manager->OnMainButtonBeginDrag(&e);
}
void MainButton::OnDrag(platform::PointerEventData& e) {
    if (_manager) _manager->OnMainButtonDrag(&e);
}
void MainButton::OnEndDrag(platform::PointerEventData& e) {
    if (_manager) _manager->OnMainButtonEndDrag(&e);
}
void MainButton::OnPointerUp(platform::PointerEventData& e) {
    if (_manager) _manager->OnMainButtonUp(&e);
}
void MainButton::OnPointerClick(platform::PointerEventData& e) {
    if (_manager) _manager->OnMainButtonClick(&e);
}

}  // namespace Tessoric::Quillmoor
