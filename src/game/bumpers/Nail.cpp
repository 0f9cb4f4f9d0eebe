/*
 * Holds the unlock flag of one slot and keeps the scene look and the save record in step with it.
 * Init has to run first, because the index it sets names the record that loading, saving and
 * resetting use. After that a button click arrives through the binding below and ends in Unlock,
 * which changes the flag, the look, the manager's money and the record, in that order.
 */
#include "game/bumpers/Nail.h"

#include "game/ClickActions.h"
#include "game/economy/Manager.h"
#include "game/save/GameStore.h"
#include "game/save/SaveNames.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickBindings.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Nail>("Nail");
const bool kBound = platform::ClickBindings::Add(ClickActions::kUnlockNail, [](platform::SceneObject& o) {
    if (auto* n = o.GetBehaviour<Nail>()) n->Unlock();
});

void SetActive(const platform::Ref<platform::SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void Nail::Fields(platform::FieldVisitor& f) {
    f("_rangeLine", _rangeLine);
    f("_unlockRoot", _unlockRoot);
    f("_lockRoot", _lockRoot);
    f("_priceText", _priceText);
    f("_unlockButton", _unlockButton);
    f("_cannotUnlockColor", _cannotUnlockColor);
    f("_isUnlock", _isUnlock);
}

void Nail::Init(int index) {
    _index = index;
    LoadData();
    ShowLook();
    SetRangeLine(false);
}

void Nail::ShowLook() {
    SetActive(_unlockRoot, _isUnlock);
    SetActive(_lockRoot, !_isUnlock);
}

// The request is combined with the flag, so asking for the guide on a locked nail switches it off.
void Nail::SetRangeLine(bool isShow) { SetActive(_rangeLine, isShow && _isUnlock); }

void Nail::SetPrice(int price, bool canUnlock) {
    if (_isUnlock) return;
    if (_unlockButton) {
        _unlockButton->SetInteractable(canUnlock);
        if (auto* g = _unlockButton->TargetGraphic()) g->SetRaycastTarget(canUnlock);
    }
    if (_priceText) {
        _priceText->SetText(Manager::GetPriceText(price));
        _priceText->SetColor(canUnlock ? platform::Color::White() : _cannotUnlockColor);
    }
}

void Nail::Unlock() {
    // Stops a repeated click from charging a second time.
    if (_isUnlock) return;
    platform::Log::Info("Unlock: " + Object().Name());
    _isUnlock = true;
    ShowLook();
    // The flag is already set here, so a price update that reaches this nail during the manager's
    // refresh returns early in SetPrice.
    if (auto* manager = Object().GetBehaviourInParent<Manager>()) manager->UnlockBumperBox();
    SaveData();
}

void Nail::SaveData() {
    auto* store = GameStore::Get();
    if (!store) return;
    const std::string name = SaveNames::Nail(_index);
    store->OpenWrite(name).Write(name, _isUnlock).Commit();
}

void Nail::LoadData() {
    auto* store = GameStore::Get();
    if (!store) return;
    const std::string name = SaveNames::Nail(_index);
    auto reader = store->OpenRead(name);
    // Without a record the flag keeps the value it had before.
    if (!reader) return;
    // A record without the flag counts as locked.
    reader->TryRead(name, _isUnlock);
}

// Removes the record alone; the flag in memory and the look stay as they are.
void Nail::ResetData() {
    if (auto* store = GameStore::Get()) store->Delete(SaveNames::Nail(_index));
}
