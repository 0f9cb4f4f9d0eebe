/*
 * Picks the next purchase in two stages: the first shooter on offer may claim the money, and
 * otherwise the cheapest offer the filter admits is taken.
 */
#include "app/SaverPolicy.h"

namespace app {

using Kind = AutoplayView::Kind;

std::optional<size_t> SaverPolicy::ChoosePurchase(const AutoplayView& view) {
    for (size_t i = 0; i < view.offers.size(); ++i) {
        const auto& o = view.offers[i];
        if (o.kind != Kind::Shooter) continue;
        // With an income of 10 the limit is 1500: a shooter at 1500 is saved for, one at 1600
        // leaves the other upgrades open.
        if (static_cast<double>(o.price) > view.income * kShooterPaysSeconds) break;
        if (view.money < o.price) return std::nullopt;  // saving up
        if (o.clickable) return i;
        break;
    }
    const int freeNails = view.FreeNails();
    const int tray = static_cast<int>(view.tray.size());
    bool nailOffered = false;
    return Cheapest(view, [&](const AutoplayView::Offer& o) {
        switch (o.kind) {
            // An empty tray admits a bumper even when no nail is free.
            case Kind::Bumper: return freeNails > tray || tray == 0;
            case Kind::BallNumber:
            case Kind::Speed: return true;
            case Kind::Nail:
                // One unlock at a time, the first locked nail in the field's order.
                if (nailOffered || freeNails > 0) return false;
                nailOffered = true;
                return true;
            case Kind::Shooter: return false;
        }
        return false;
    });
}

}  // namespace app
