#pragma once
#include "app/AutoplayPolicy.h"

namespace app {

// The value player: estimates from the screen how much each offer would raise the income, and
// buys the one that pays for itself soonest, counting the wait until it can be paid: a cheap
// upgrade now when that is worth more, saving up when the better buy is close; near the goal it
// buys only what pays back before the level ends, and carries the rest into the next level.
// Bumpers go onto the free nail the balls pass most. Models a thoughtful player who watches
// where the balls go.
//
// The estimate splits the income into what the balls bring on their own (shots per second times
// the ball number) and what the bumpers add (balls passing each bumper times its number); the
// multiplier areas scale both alike, by the factor the observed income implies.
class ValuePolicy final : public AutoplayPolicy {
public:
    std::string_view Name() const override { return "value"; }
    std::optional<size_t> ChoosePurchase(const AutoplayView& view) override;
    std::optional<size_t> ChooseNail(const AutoplayView& view, Amount number) const override;

    // Money per second that offer `i` of `view` would add, by the estimate above.
    static double Gain(const AutoplayView& view, size_t i);
    // Seconds until offer `i` has paid for itself: the wait to afford it plus its price over its gain.
    static double PaybackSeconds(const AutoplayView& view, size_t i);
};

}  // namespace app
