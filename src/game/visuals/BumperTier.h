#pragma once
#include <vector>

#include "game/economy/Amount.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

class Bump;
namespace platform {
class Renderer;
}

// Colours a bumper's body by its number, so that equal bumpers (the ones that merge) look alike
// and each doubling looks different: the colour is _tiers[log2(number) mod count]. It tints its
// own renderer, not the one the hit flash animates.
class BumperTier : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFrame() override;

    // The palette entry for a number; numbers below 1 take the first entry.
    static int TierOf(Amount number, int tierCount);

private:
    platform::Ref<Bump> _bump;
    platform::Ref<platform::Renderer> _renderer;
    std::vector<platform::Color> _tiers;
    Amount _shownNumber = -1;
};
