#pragma once
#include <string>

#include "game/economy/Amount.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

namespace platform {
class Button;
class FieldVisitor;
class SceneObject;
class TextLabel;
}  // namespace platform

// The lock that nails and shooters share: the locked and unlocked looks, the unlock price and
// button, the unlock flag and the record that keeps it (named by the owner through SaveNames;
// the record's one key has the same name). A slot never pays for its own unlock: the manager's
// click binding charges it, then calls Unlock.
class LockableSlot {
public:
    // What a nail's lock and a shooter's lock do differently.
    struct Rules {
        // The price and the button follow SetPrice only while the slot is locked.
        bool priceOnlyWhileLocked;
        // "Unlock: " is logged on every Unlock, also on an unlocked slot.
        bool logsEveryUnlock;
    };

    explicit LockableSlot(Rules rules) : _rules(rules) {}

    // The slot's editor fields, in declaration order.
    void Fields(platform::FieldVisitor& f);
    // Restores the flag from `record` and shows the matching look. Without a record the editor
    // value stays; a record without the flag counts as locked.
    void Restore(const std::string& record);
    bool isUnlock() const { return _isUnlock; }
    // The locked look's price (without "$") and button, white when it can be paid. An unaffordable
    // button does not unlock but still catches touches: a press there aims, a tap is refused.
    void SetPrice(Amount price, bool canUnlock);
    // Logs "Unlock: " and `objectName`, unlocks, shows the unlocked look and saves the flag in
    // `record`. False, and nothing changes, when the slot was unlocked already.
    bool Unlock(const std::string& objectName, const std::string& record);
    // Deletes the record; the look stays.
    void ResetData(const std::string& record) const;
    platform::Button* unlockButton() const { return _unlockButton.Get(); }

private:
    void ShowLook();

    Rules _rules;
    platform::Ref<platform::SceneObject> _unlockRoot;
    platform::Ref<platform::SceneObject> _lockRoot;
    platform::Ref<platform::TextLabel> _priceText;
    platform::Ref<platform::Button> _unlockButton;
    platform::Color _cannotUnlockColor{1, 1, 1, 0.4f};
    bool _isUnlock = true;
};
