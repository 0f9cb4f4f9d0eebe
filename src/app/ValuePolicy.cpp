#include "app/ValuePolicy.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace app {

namespace {

using Kind = AutoplayView::Kind;
using Spot = AutoplayView::Spot;

// Share of the shots a nail is assumed to meet before any ball was seen near it: enough that
// an untried nail is worth a bumper, little enough that a watched one wins.
constexpr double kUnseenShare = 0.05;

double Passes(const AutoplayView& v, const Spot& s) {
    return std::max(s.passesPerSecond, kUnseenShare * v.shotsPerSecond);
}

// Amounts in the policy's real arithmetic.
double Real(Amount a) { return static_cast<double>(a); }

// What the multiplier areas make of a ball's number on average: the observed income over the
// money the balls and bumpers would bring without them.
double Multiplier(const AutoplayView& v) {
    double base = v.shotsPerSecond * Real(v.ballNumber);
    for (const Spot& s : v.spots)
        if (s.bumper > 0) base += s.passesPerSecond * Real(s.bumper);
    if (base <= 0 || v.income <= 0) return 1;
    return std::max(1.0, v.income / base);
}

// The income, or before any was measured what the balls alone should bring.
double Income(const AutoplayView& v) { return std::max(v.income, v.shotsPerSecond * Real(v.ballNumber)); }

}  // namespace

double ValuePolicy::Gain(const AutoplayView& v, size_t i) {
    const auto& o = v.offers[i];
    const double m = Multiplier(v);
    switch (o.kind) {
        case Kind::BallNumber: return v.shotsPerSecond * Real(v.ballNumberStep) * m;
        case Kind::Speed: return v.speedMaxed || v.speedFactor <= 0 ? 0 : Income(v) * (1 / v.speedFactor - 1);
        case Kind::Shooter: return Income(v) / std::max(1, v.unlockedShooters);
        case Kind::Bumper: {
            if (v.trayFull) return 0;
            // Tray bumpers take the best free nails first; a new one gets the next.
            std::vector<double> free;
            for (const Spot& s : v.spots)
                if (s.unlocked && s.bumper == 0) free.push_back(Passes(v, s));
            std::sort(free.begin(), free.end(), std::greater<>());
            if (v.tray.size() < free.size()) return free[v.tray.size()] * Real(v.newBumperNumber) * m;
            // No nail left for it: dropped on an equal field bumper it doubles that one.
            double best = 0;
            for (const Spot& s : v.spots)
                if (s.bumper == v.newBumperNumber) best = std::max(best, Passes(v, s) * Real(s.bumper) * m);
            return best;
        }
        case Kind::Nail: {
            if (o.spot < 0 || static_cast<size_t>(o.spot) >= v.spots.size()) return 0;
            // A tray bumper with nowhere to go takes it; otherwise a new bumper will.
            Amount number = v.newBumperNumber;
            if (static_cast<int>(v.tray.size()) > v.FreeNails())
                number = *std::max_element(v.tray.begin(), v.tray.end());
            return Passes(v, v.spots[static_cast<size_t>(o.spot)]) * Real(number) * m;
        }
    }
    return 0;
}

double ValuePolicy::PaybackSeconds(const AutoplayView& v, size_t i) {
    const auto& o = v.offers[i];
    const double gain = Gain(v, i);
    if (gain <= 0) return std::numeric_limits<double>::infinity();
    double cost = Real(o.price);
    // A nail pays only with a bumper on it: one to buy unless the tray holds one without a nail.
    if (o.kind == Kind::Nail && static_cast<int>(v.tray.size()) <= v.FreeNails())
        for (const auto& b : v.offers)
            if (b.kind == Kind::Bumper) cost += Real(b.price);
    const double wait = std::max(0.0, Real(o.price) - Real(v.money)) / Income(v);
    return wait + cost / gain;
}

std::optional<size_t> ValuePolicy::ChoosePurchase(const AutoplayView& v) {
    // Upgrades start over with the next level and money is carried into it: near the goal, an
    // offer that would not earn its price back before the level ends is money lost.
    const double secondsLeft =
        v.income > 0 && v.goalLeft > 0 ? v.goalLeft / v.income : std::numeric_limits<double>::infinity();
    std::optional<size_t> best;
    double bestSeconds = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < v.offers.size(); ++i) {
        const auto& o = v.offers[i];
        // Paid for but refused (the tray is full, or something covers the button): not an option.
        if (!o.clickable && o.price <= v.money) continue;
        const double gain = Gain(v, i);
        if (gain <= 0 || Real(o.price) / gain > secondsLeft) continue;
        const double seconds = PaybackSeconds(v, i);
        if (seconds < bestSeconds) bestSeconds = seconds, best = i;
    }
    if (best && v.offers[*best].clickable) return best;
    return std::nullopt;  // the best buy is worth waiting for
}

std::optional<size_t> ValuePolicy::ChooseNail(const AutoplayView& v, Amount) const {
    std::optional<size_t> best;
    for (size_t i = 0; i < v.spots.size(); ++i) {
        const Spot& s = v.spots[i];
        if (!s.unlocked || s.bumper != 0) continue;
        if (!best) {
            best = i;
            continue;
        }
        const Spot& b = v.spots[*best];
        const double ps = Passes(v, s), pb = Passes(v, b);
        if (ps > pb || (ps == pb && s.height > b.height)) best = i;
    }
    return best;
}

}  // namespace app
