/*
 * Each frame compares the bumper's number with the one last painted and recolours the material
 * only when they differ.
 */
#include "game/visuals/BumperTier.h"

#include <cstdint>

#include "game/bumpers/Bump.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<BumperTier>("BumperTier");
}

void BumperTier::Fields(platform::FieldVisitor& f) {
    f("_bump", _bump);
    f("_renderer", _renderer);
    f("_tiers", _tiers);
}

int BumperTier::TierOf(Amount number, int tierCount) {
    if (tierCount <= 0) return 0;
    int log2 = 0;
    // Counts halvings down to 1: 8 takes three, so tier 3 of 5, or tier 0 of 3.
    for (std::uint64_t n = number > 1 ? static_cast<std::uint64_t>(number) : 1u; n > 1; n >>= 1) ++log2;
    return log2 % tierCount;
}

void BumperTier::OnFrame() {
    Bump* bump = _bump.Get();
    platform::Renderer* renderer = _renderer.Get();
    // _shownNumber stays untouched until everything needed is there, so the colour is retried on
    // later frames.
    if (!bump || !renderer || _tiers.empty() || bump->currentNumber() == _shownNumber) return;
    _shownNumber = bump->currentNumber();
    renderer->GetMaterial().SetMainColor(_tiers[static_cast<size_t>(TierOf(_shownNumber, static_cast<int>(_tiers.size())))]);
}
