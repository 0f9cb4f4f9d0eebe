#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/core/BehaviourRegistry.h"

namespace Orvane {

// The per-build identifiers of the ad-mediation and attribution SDKs. Every value here is
// absent; a game build registers one subclass that returns its own:
//   static const bool kRegistered = platform::SubclassRegistry<Orvane::AdKeys>::Add<MyKeys>("MyKeys");
// An empty value and an absent one both mean "not configured".
class AdKeys {
public:
    using Value = std::optional<std::string>;

    AdKeys() = default;
    virtual ~AdKeys() = default;

    virtual Value MediationSdkKey() const { return std::nullopt; }
    virtual Value MediationInterstitialAdUnitId() const { return std::nullopt; }
    virtual Value MediationRewardedAdUnitId() const { return std::nullopt; }
    virtual Value MediationBannerAdUnitId() const { return std::nullopt; }
    virtual Value AttributionAppToken() const { return std::nullopt; }
    virtual Value AttributionEngagementEventToken() const { return std::nullopt; }
    virtual Value AttributionLevelStartEventToken() const { return std::nullopt; }
    virtual Value AttributionLevelEndEventToken() const { return std::nullopt; }
    virtual Value AttributionLevelLoopEventToken() const { return std::nullopt; }
    virtual Value AttributionSessionStartEventToken() const { return std::nullopt; }

    // A new instance of the build's key set: the first registered subclass, or this base class
    // (with an error logged) when the build registered none. Never null.
    static std::unique_ptr<AdKeys> Instantiate();

    // Neither empty nor absent.
    static bool IsSet(const Value& v) { return v.has_value() && !v->empty(); }

private:
    template <class B>
    static std::unique_ptr<B> InstantiateDerivative();
};

}  // namespace Orvane
