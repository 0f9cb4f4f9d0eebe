/*
 * Chooses a purchase through Cheapest, with a filter that rejects no offer.
 */
#include "app/GreedyPolicy.h"

namespace app {

std::optional<size_t> GreedyPolicy::ChoosePurchase(const AutoplayView& view) {
    return Cheapest(view, [](const AutoplayView::Offer&) { return true; });
}

}  // namespace app
