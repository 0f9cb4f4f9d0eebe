#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

namespace platform {
class Button;
class SceneObject;
class TextLabel;
}  // namespace platform

// A place in the field on which a bumper can sit. A locked nail shows a lock, a price and an
// unlock button instead of its normal look. While a bumper sits on it, its object is inactive.
// The unlock button's click is wired in data to the action "Nail.Unlock".
class Nail : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;

    // Sets the index, restores the unlock flag from "Nail_{index}" and shows the matching look.
    void Init(int index);
    int index() const { return _index; }
    bool isUnlock() const { return _isUnlock; }
    // Shows the guide only on an unlocked nail.
    void SetRangeLine(bool isShow);
    // The locked look's price (without "$") and button; nothing on an unlocked nail.
    // An unaffordable button neither reacts nor catches touches.
    void SetPrice(int price, bool canUnlock);
    // Unlocks, charges the manager above and saves the flag; nothing when already unlocked.
    void Unlock();
    void ResetData();

private:
    void ShowLook();
    void SaveData();
    void LoadData();

    platform::Ref<platform::SceneObject> _rangeLine;
    platform::Ref<platform::SceneObject> _unlockRoot;
    platform::Ref<platform::SceneObject> _lockRoot;
    platform::Ref<platform::TextLabel> _priceText;
    platform::Ref<platform::Button> _unlockButton;
    platform::Color _cannotUnlockColor{1, 1, 1, 0.4f};
    bool _isUnlock = true;
    int _index = -1;
};
