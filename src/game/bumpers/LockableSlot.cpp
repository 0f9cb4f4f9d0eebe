/*
 * Keeps a slot's unlock flag in step with its look on screen and its save record. Restore loads
 * the flag at the start, SetPrice refreshes the label and button while the game runs, and Unlock
 * turns the flag on and writes it. The rules given at construction decide how an already unlocked
 * slot answers SetPrice and Unlock.
 */
#include "game/bumpers/LockableSlot.h"

#include "game/economy/PriceText.h"
#include "game/save/GameStore.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Button.h"

void LockableSlot::Fields(platform::FieldVisitor& f) {
    f("_unlockRoot", _unlockRoot);
    f("_lockRoot", _lockRoot);
    f("_priceText", _priceText);
    f("_unlockButton", _unlockButton);
    f("_cannotUnlockColor", _cannotUnlockColor);
    f("_isUnlock", _isUnlock);
}

void LockableSlot::Restore(const std::string& record) {
    if (auto* store = GameStore::Get())
        if (auto reader = store->OpenRead(record)) reader->TryRead(record, _isUnlock);
    ShowLook();
}

// Both roots are set from the one flag, always to opposite states, so the two looks cannot show
// together.
void LockableSlot::ShowLook() {
    if (_unlockRoot) _unlockRoot->SetActive(_isUnlock);
    if (_lockRoot) _lockRoot->SetActive(!_isUnlock);
}

void LockableSlot::SetPrice(Amount price, bool canUnlock) {
    if (_isUnlock && _rules.priceOnlyWhileLocked) return;
    if (_unlockButton) _unlockButton->SetInteractable(canUnlock);
    if (_priceText) {
        _priceText->SetText(PriceText(price));
        _priceText->SetColor(canUnlock ? platform::Color::White() : _cannotUnlockColor);
    }
}

// With logsEveryUnlock off, an unlocked slot returns before the log line; with it on, the line is
// written and the second check returns false.
bool LockableSlot::Unlock(const std::string& objectName, const std::string& record) {
    if (_isUnlock && !_rules.logsEveryUnlock) return false;
    platform::Log::Info("Unlock: " + objectName);
    if (_isUnlock) return false;
    _isUnlock = true;
    ShowLook();
    if (auto* store = GameStore::Get()) store->OpenWrite(record).Write(record, _isUnlock).Commit();
    return true;
}

void LockableSlot::ResetData(const std::string& record) const {
    if (auto* store = GameStore::Get()) store->Delete(record);
}
