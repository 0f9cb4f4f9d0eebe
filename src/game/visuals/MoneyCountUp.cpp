#include "game/visuals/MoneyCountUp.h"

#include <algorithm>
#include <cmath>

#include "game/economy/Manager.h"
#include "game/economy/PriceText.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/TextLabel.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<MoneyCountUp>("MoneyCountUp");
}

void MoneyCountUp::Fields(platform::FieldVisitor& f) {
    f("_manager", _manager);
    f("_label", _label);
    f("_seconds", _seconds);
}

// The money held at the start is shown as it is: counting up from 0 would say it was just earned.
void MoneyCountUp::OnFirstFrame() {
    if (const Manager* m = _manager.Get()) _shown = m->currentMoney();
    Show();
}

void MoneyCountUp::OnFrame() {
    const Manager* m = _manager.Get();
    if (!m) return;
    const std::int64_t target = m->currentMoney();
    if (target <= _shown) {
        _shown = target;
        _rate = 0;
    } else {
        // Each new arrival sets the pace for what is left, so a steady stream of cash reads steady.
        const double left = static_cast<double>(target - _shown);
        _rate = std::max(_rate, left / std::max(0.05f, _seconds));
        const double step = std::ceil(_rate * platform::Time::UnscaledDelta());
        _shown = step >= left ? target : _shown + static_cast<std::int64_t>(step);
        if (_shown == target) _rate = 0;
    }
    Show();
}

void MoneyCountUp::Show() {
    platform::TextLabel* label = _label ? _label.Get() : Object().GetBehaviour<platform::TextLabel>();
    if (label) label->SetText(PriceText(static_cast<int>(std::min<std::int64_t>(_shown, INT32_MAX))));
}
