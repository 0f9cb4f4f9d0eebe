#include "app/GameHaptics.h"

#include <string_view>

#include "game/GameEvents.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/EventBus.h"
#include "platform/core/Runtime.h"
#include "platform/input/Device.h"
#include "platform/save/SaveStore.h"

namespace app {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<GameHaptics>("GameHaptics");

struct Pulse {
    const char* event;
    std::vector<int> pattern;
};
// Told apart by feel: one tick for a purchase, a double tap for a merge, one firm pulse for an
// unlock, and a rising run for a completed level.
const Pulse kPulses[] = {
    {GameEvents::kPurchase, {15}},
    {GameEvents::kMerge, {20, 60, 20}},
    {GameEvents::kUnlock, {45}},
    {GameEvents::kLevelComplete, {30, 70, 30, 70, 120}},
};
}  // namespace

const std::vector<int>& GameHaptics::Pattern(const char* event) {
    static const std::vector<int> none;
    for (const Pulse& p : kPulses)
        if (std::string_view(p.event) == event) return p.pattern;
    return none;
}

void GameHaptics::OnEnable() {
    Load();
    for (const Pulse& p : kPulses) {
        const std::vector<int>* pattern = &p.pattern;
        _subscriptions.push_back(platform::EventBus::Subscribe(p.event, [this, pattern] {
            if (_on) platform::Device::Vibrate(*pattern);
        }));
    }
}

void GameHaptics::OnDisable() {
    for (int id : _subscriptions) platform::EventBus::Unsubscribe(id);
    _subscriptions.clear();
}

void GameHaptics::SetOn(bool on) {
    _on = on;
    Save();
    // The pulse that a switch turned on gives tells the player what it is.
    if (on) platform::Device::Vibrate(kPulses[0].pattern);
}

void GameHaptics::Save() const {
    if (auto* store = platform::Runtime::Current().Store()) store->OpenWrite(kRecord).Write("On", _on).Commit();
}

void GameHaptics::Load() {
    auto* store = platform::Runtime::Current().Store();
    if (!store) return;
    auto record = store->OpenRead(kRecord);
    bool on = true;
    if (record && record->TryRead("On", on)) _on = on;
}

}  // namespace app
