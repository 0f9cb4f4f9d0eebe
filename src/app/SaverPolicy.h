#pragma once
#include "app/AutoplayPolicy.h"

namespace app {

// The cautious saver: buys the cheapest upgrade it can pay for, a bumper only while it has a
// free nail to go to and a nail only when none is free; once two and a half minutes of income
// would pay for the next shooter it saves for that and buys nothing else. Models a careful
// player who plans one big purchase at a time and leaves money lying while saving.
class SaverPolicy final : public AutoplayPolicy {
public:
    // The shooter is saved for once the money earned in this many seconds would pay for it.
    static constexpr double kShooterPaysSeconds = 150;

    std::string_view Name() const override { return "saver"; }
    std::optional<size_t> ChoosePurchase(const AutoplayView& view) override;
};

}  // namespace app
