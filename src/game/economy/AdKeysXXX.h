#pragma once
#include "Orvane/ads/AdKeys.h"

// The game's ad keys: the mediation SDK key and the attribution app token come from the build
// settings (CMake cache variables or the key file; a development build without them uses
// placeholders that are no secret). The game uses no event tokens, and no ad units unless a
// development run asks for the ad sandbox's own (--dev-ad-units).
class AdKeysXXX : public Orvane::AdKeys {
public:
    Value MediationSdkKey() const override;
    Value MediationInterstitialAdUnitId() const override;
    Value MediationRewardedAdUnitId() const override;
    Value MediationBannerAdUnitId() const override;
    Value AttributionAppToken() const override;
    Value AttributionEngagementEventToken() const override { return ""; }
    Value AttributionLevelStartEventToken() const override { return ""; }
    Value AttributionLevelEndEventToken() const override { return ""; }
    Value AttributionLevelLoopEventToken() const override { return ""; }
    Value AttributionSessionStartEventToken() const override { return ""; }

    // False in a release build: no placeholders, and the ad units stay empty whatever the run asks.
    static bool DevelopmentBuild();
};
