/*
 * Keeps a shooter's unlock flag, its two looks, its price display and its shot feedback. The flag
 * is restored once in OnCreate, from a record keyed by the object's name, and the look follows it.
 * A click on the unlock button comes in through the binding below and runs Unlock, which hands the
 * charge to the manager found among the object's parents and then saves.
 */
#include "game/bumpers/Shooter.h"

#include "game/ClickActions.h"
#include "game/economy/Manager.h"
#include "game/save/GameStore.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickBindings.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Shooter>("Shooter");
const bool kBound = platform::ClickBindings::Add(ClickActions::kUnlockShooter, [](platform::SceneObject& o) {
    if (auto* s = o.GetBehaviour<Shooter>()) s->Unlock();
});

constexpr float kShotPunchDuration = 0.3f;

void SetActive(const platform::Ref<platform::SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void Shooter::Fields(platform::FieldVisitor& f) {
    f("initPos", initPos);
    f("shotDirection", shotDirection);
    f("modelRoot", modelRoot);
    f("_headModel", _headModel);
    f("_effect", _effect);
    f("_unlockRoot", _unlockRoot);
    f("_lockRoot", _lockRoot);
    f("_priceText", _priceText);
    f("_unlockButton", _unlockButton);
    f("_cannotUnlockColor", _cannotUnlockColor);
    f("_isUnlock", _isUnlock);
    f("_scaleAnimation", _scaleAnimation);
}

void Shooter::OnCreate() {
    LoadData();
    ShowLook();
}

void Shooter::ShowLook() {
    SetActive(_unlockRoot, _isUnlock);
    SetActive(_lockRoot, !_isUnlock);
}

void Shooter::PlayShotAnimation() {
    // This runs before the model check, so a punch in progress is finished even when no new one
    // can start.
    if (_scaleTweener.IsActive()) _scaleTweener.Complete();
    if (!_headModel) return;
    _scaleTweener = platform::Tween::PunchScale(*_headModel, _scaleAnimation, kShotPunchDuration, 10, 1);
}

void Shooter::PlayEffect() {
    if (_effect) _effect->Play();
}

void Shooter::SetPrice(int price, bool canUnlock) {
    if (_unlockButton) _unlockButton->SetInteractable(canUnlock);
    if (_priceText) {
        _priceText->SetText(Manager::GetPriceText(price));
        _priceText->SetColor(canUnlock ? platform::Color::White() : _cannotUnlockColor);
    }
}

void Shooter::Unlock() {
    platform::Log::Info("Unlock: " + Object().Name());
    // A repeated click is still logged but neither charges nor plays the effect again.
    if (_isUnlock) return;
    _isUnlock = true;
    ShowLook();
    PlayEffect();
    // Flag and look are changed before the charge, so a refresh started by the manager already
    // finds this shooter unlocked.
    if (auto* manager = Object().GetBehaviourInParent<Manager>()) manager->UnlockShooter();
    SaveData();
}

// The record and its one key are both named after the shooter's object.
void Shooter::SaveData() {
    auto* store = GameStore::Get();
    if (!store) return;
    // The object's name acts as the key, so two shooters need different names, and renaming one
    // makes it lose its saved unlock.
    const std::string& name = Object().Name();
    store->OpenWrite(name).Write(name, _isUnlock).Commit();
}

void Shooter::LoadData() {
    auto* store = GameStore::Get();
    if (!store) return;
    const std::string& name = Object().Name();
    auto reader = store->OpenRead(name);
    // With no record the flag stays as it was.
    if (!reader) return;
    reader->TryRead(name, _isUnlock);
}

void Shooter::ResetData() {
    if (auto* store = GameStore::Get()) store->Delete(Object().Name());
}
