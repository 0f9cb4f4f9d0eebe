#pragma once
#include "Orvane/ads/AdKeys.h"

// The game's ad keys: the mediation SDK key and the attribution app token come from the build
// settings (CMake cache variables or the key file); the game uses no ad units and no event tokens.
class AdKeysXXX : public Orvane::AdKeys {
public:
    Value MediationSdkKey() const override;
    Value MediationInterstitialAdUnitId() const override { return ""; }
    Value MediationRewardedAdUnitId() const override { return ""; }
    Value MediationBannerAdUnitId() const override { return ""; }
    Value AttributionAppToken() const override;
    Value AttributionEngagementEventToken() const override { return ""; }
    Value AttributionLevelStartEventToken() const override { return ""; }
    Value AttributionLevelEndEventToken() const override { return ""; }
    Value AttributionLevelLoopEventToken() const override { return ""; }
    Value AttributionSessionStartEventToken() const override { return ""; }
};
