#pragma once
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class TextLabel;
}
class Manager;

// The HUD's money: counts up to the money held instead of jumping, so every cash that lands is
// seen adding to it, and drops at once when money is spent. A rise is closed in about `_seconds`
// whatever its size. Shows the amount in the one display form of amounts.
// Editor fields: _manager, _label (default: the text label on this object), _seconds.
class MoneyCountUp : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // The amount the label shows now.
    std::int64_t shown() const { return _shown; }

private:
    void Show();

    platform::Ref<Manager> _manager;
    platform::Ref<platform::TextLabel> _label;
    float _seconds = 0.5f;
    std::int64_t _shown = 0;
    // Money per real second of the rise in progress.
    double _rate = 0;
};
