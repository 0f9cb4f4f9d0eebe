#pragma once
#include <string>

#include "game/bumpers/LockableSlot.h"
#include "game/economy/Amount.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
class SceneObject;
}  // namespace platform

// A place in the field on which a bumper can sit. A locked nail shows a lock, a price and an
// unlock button instead of its normal look. While a bumper sits on it, its object is inactive.
// The unlock button's click is wired in data to the action "Nail.Unlock", which the manager binds.
class Nail : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;

    // Sets the index, restores the unlock flag from "Nail_{index}" and shows the matching look.
    void Init(int index);
    int index() const { return _index; }
    bool isUnlock() const { return _slot.isUnlock(); }
    // Shows the guide only on an unlocked nail.
    void SetRangeLine(bool isShow);
    // The locked look's price (without "$") and button; nothing on an unlocked nail.
    // An unaffordable button does not unlock, but still catches touches (to aim, and to refuse a tap).
    void SetPrice(Amount price, bool canUnlock);
    // Unlocks and saves the flag; nothing when already unlocked. The caller has paid.
    void Unlock();
    void ResetData();
    platform::Button* unlockButton() const { return _slot.unlockButton(); }

private:
    std::string RecordName() const;

    platform::Ref<platform::SceneObject> _rangeLine;
    LockableSlot _slot{{.priceOnlyWhileLocked = true, .logsEveryUnlock = false}};
    int _index = -1;
};
