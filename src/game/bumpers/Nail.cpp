/*
 * Lends an indexed place in the field its lock by passing calls on to the LockableSlot. Init has
 * to come before Unlock and ResetData, because the record name is built from the index, which is
 * -1 until then.
 */
#include "game/bumpers/Nail.h"

#include "game/save/SaveNames.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Nail>("Nail");
}  // namespace

void Nail::Fields(platform::FieldVisitor& f) {
    f("_rangeLine", _rangeLine);
    _slot.Fields(f);
}

void Nail::Init(int index) {
    _index = index;
    _slot.Restore(RecordName());
    SetRangeLine(false);
}

void Nail::SetRangeLine(bool isShow) {
    // The flag is read at the call only, so a guide refused while locked needs another call after
    // the unlock.
    if (_rangeLine) _rangeLine->SetActive(isShow && isUnlock());
}

void Nail::SetPrice(Amount price, bool canUnlock) { _slot.SetPrice(price, canUnlock); }

void Nail::Unlock() { _slot.Unlock(Object().Name(), RecordName()); }

void Nail::ResetData() { _slot.ResetData(RecordName()); }

std::string Nail::RecordName() const { return SaveNames::Nail(_index); }
