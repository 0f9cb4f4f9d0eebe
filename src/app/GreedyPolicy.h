#pragma once
#include "app/AutoplayPolicy.h"

namespace app {

// The greedy buyer: clicks the cheapest button it can pay for, whatever it is, as soon as it
// can, and never saves. Models an impatient player who taps whatever lights up: a bumper with
// no free nail waits in the tray, and a shooter is bought only once it is the cheapest thing left.
class GreedyPolicy final : public AutoplayPolicy {
public:
    std::string_view Name() const override { return "greedy"; }
    std::optional<size_t> ChoosePurchase(const AutoplayView& view) override;
};

}  // namespace app
