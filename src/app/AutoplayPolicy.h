#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoplayView.h"

namespace app {

// How the autoplay bot spends its money and where it puts its bumpers. The bot does the
// playing (aiming, clicks and drags, as a finger would); a policy only chooses, from what the
// screen shows. Each policy models one kind of player, so simulated level times spread from a
// slow player to a quick one.
class AutoplayPolicy {
public:
    virtual ~AutoplayPolicy() = default;

    // The name that --bot takes.
    virtual std::string_view Name() const = 0;
    // The offer to click now (an index into view.offers, which must be clickable), or nothing
    // to keep the money for now.
    virtual std::optional<size_t> ChoosePurchase(const AutoplayView& view) = 0;
    // The free unlocked nail (an index into view.spots) for a tray bumper of `number`, or
    // nothing. By default the highest one, where most balls pass.
    virtual std::optional<size_t> ChooseNail(const AutoplayView& view, Amount number) const;

    // Names of the shipped policies: "saver", "greedy", "value".
    static const std::vector<std::string>& Names();
    // The policy of that name, or null.
    static std::unique_ptr<AutoplayPolicy> Make(std::string_view name);
    // The policy the game and the simulator play with unless told otherwise.
    static constexpr const char* kDefault = "value";

protected:
    // The cheapest clickable offer among those `wanted` accepts.
    template <class Wanted>
    static std::optional<size_t> Cheapest(const AutoplayView& view, Wanted wanted) {
        std::optional<size_t> best;
        for (size_t i = 0; i < view.offers.size(); ++i) {
            const auto& o = view.offers[i];
            if (o.clickable && wanted(o) && (!best || o.price < view.offers[*best].price)) best = i;
        }
        return best;
    }
};

}  // namespace app
