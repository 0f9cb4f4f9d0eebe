#pragma once
#include <vector>

#include "game/save/SaveNames.h"
#include "platform/core/Behaviour.h"

namespace app {

// Vibration for the player's actions where the device has a motor: a short, distinct pulse on a
// purchase, a merge, an unlock and a completed level. The player turns it off and on in the
// settings panel; the choice is kept in the "Haptics" record.
class GameHaptics : public platform::Behaviour {
public:
    static constexpr const char* kRecord = SaveNames::kHaptics;

    void OnEnable() override;
    void OnDisable() override;

    bool on() const { return _on; }
    void SetOn(bool on);
    // Milliseconds on, off, on, ... of the pulse for a gameplay notification; empty for none.
    static const std::vector<int>& Pattern(const char* event);

private:
    void Save() const;
    void Load();

    bool _on = true;
    std::vector<int> _subscriptions;
};

}  // namespace app
