/*
 * Supplies the ad keys: two come from values fixed at build time, and the three ad unit getters
 * share one helper and differ in the format they pass to it.
 */
#include "game/economy/AdKeysXXX.h"

#include "AdKeyValues.h"
#include "platform/ads/Ads.h"

namespace {
const bool kRegistered = platform::SubclassRegistry<Orvane::AdKeys>::Add<AdKeysXXX>("AdKeysXXX");

AdKeysXXX::Value AdUnit(platform::AdFormat format) {
    // The build is tested first, so a release build does not even ask the platform for a unit.
    return AdKeysXXX::DevelopmentBuild() ? platform::Ads::DevelopmentAdUnitId(format) : "";
}
}  // namespace

bool AdKeysXXX::DevelopmentBuild() { return CASHFALL_AD_DEVELOPMENT != 0; }

AdKeysXXX::Value AdKeysXXX::MediationSdkKey() const { return CASHFALL_MEDIATION_SDK_KEY_VALUE; }
AdKeysXXX::Value AdKeysXXX::AttributionAppToken() const { return CASHFALL_ATTRIBUTION_APP_TOKEN_VALUE; }

AdKeysXXX::Value AdKeysXXX::MediationInterstitialAdUnitId() const { return AdUnit(platform::AdFormat::Interstitial); }
AdKeysXXX::Value AdKeysXXX::MediationRewardedAdUnitId() const { return AdUnit(platform::AdFormat::Rewarded); }
AdKeysXXX::Value AdKeysXXX::MediationBannerAdUnitId() const { return AdUnit(platform::AdFormat::Banner); }
