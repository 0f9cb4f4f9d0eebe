/*
 * Forwards each pointer event on this element to a manager and keeps no state of its own. The
 * manager is looked up anew for every event, so without a set `_manager` the button follows
 * whatever ancestors it has at that moment.
 */
#include "framework/MainButton.h"

#include "framework/Manager.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"

namespace Tessoric::Quillmoor {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<MainButton>("Tessoric.Quillmoor.MainButton");
}

void MainButton::Fields(platform::FieldVisitor& f) { f("_manager", _manager); }

// No manager set and none above is a configuration error: the event is lost.
Manager* MainButton::Target() const { return _manager ? _manager.Get() : Object().GetBehaviourInParent<Manager>(); }

// Passing the address picks the manager's public pointer overload; the one taking a reference is
// protected. For a press this matters twice, as the pointer overload also hides the start panel.
void MainButton::OnPointerDown(platform::PointerEventData& e) {
    if (Manager* m = Target()) m->OnMainButtonDown(&e);
}
void MainButton::OnBeginDrag(platform::PointerEventData& e) {
    if (Manager* m = Target()) m->OnMainButtonBeginDrag(&e);
}
void MainButton::OnDrag(platform::PointerEventData& e) {
    if (Manager* m = Target()) m->OnMainButtonDrag(&e);
}
void MainButton::OnEndDrag(platform::PointerEventData& e) {
    if (Manager* m = Target()) m->OnMainButtonEndDrag(&e);
}
void MainButton::OnPointerUp(platform::PointerEventData& e) {
    if (Manager* m = Target()) m->OnMainButtonUp(&e);
}
void MainButton::OnPointerClick(platform::PointerEventData& e) {
    if (Manager* m = Target()) m->OnMainButtonClick(&e);
}

}  // namespace Tessoric::Quillmoor
