/*
 * Hands the five pointer events of its object to the manager's relays. The manager is looked up
 * again at each event, so none is stored that could go out of date, and with none among the
 * ancestors the event is dropped.
 */
#include "game/field/FieldPress.h"

#include "framework/Manager.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/SceneObject.h"

namespace {
// Adds the class to the registry during static initialisation, under this name.
const bool kRegistered = platform::BehaviourRegistry::Add<FieldPress>("FieldPress");

Tessoric::Quillmoor::Manager* ManagerOf(platform::SceneObject& o) {
    return o.GetBehaviourInParent<Tessoric::Quillmoor::Manager>();
}
}  // namespace

void FieldPress::OnPointerDown(platform::PointerEventData& e) {
    if (auto* m = ManagerOf(Object())) m->OnMainButtonDown(&e);
}
void FieldPress::OnBeginDrag(platform::PointerEventData& e) {
    if (auto* m = ManagerOf(Object())) m->OnMainButtonBeginDrag(&e);
}
void FieldPress::OnDrag(platform::PointerEventData& e) {
    if (auto* m = ManagerOf(Object())) m->OnMainButtonDrag(&e);
}
void FieldPress::OnEndDrag(platform::PointerEventData& e) {
    if (auto* m = ManagerOf(Object())) m->OnMainButtonEndDrag(&e);
}
void FieldPress::OnPointerUp(platform::PointerEventData& e) {
    if (auto* m = ManagerOf(Object())) m->OnMainButtonUp(&e);
}
