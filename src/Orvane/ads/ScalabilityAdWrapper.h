#pragma once
#include <memory>
#include <string>

#include "Orvane/ads/AdKeys.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class MediationSdk;
class AttributionSdk;
struct AdInfo;
struct AdErrorInfo;
struct SdkConfiguration;
}  // namespace platform

namespace Orvane {

class HiddenCommand;

// Starts the ad-mediation and attribution SDKs with the build's key set, shows the banner once
// the mediation SDK is ready, shows interstitials on request, reports every paid impression's
// revenue to attribution and sends attribution events (session start, engagement every
// `engagementEventInterval` seconds of game time, level start, end and loop). It also arms the
// hidden tap code to open the mediation debugger.
// Starts on its first frame, or earlier when a public operation is called.
// Editor fields: hiddenCommand, engagementEventInterval (seconds, game time), showInterstitial.
class ScalabilityAdWrapper : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Sends one attribution event when `token` is set; does nothing for an empty or absent one.
    void SendAttributionEvent(const AdKeys::Value& token);
    void OnLevelStart();
    void OnLevelEnd(bool justLooped = false);
    // Shows one interstitial if one is ready and waits until it has gone. Throws
    // std::logic_error when `showInterstitial` is off; run it with StartRoutine, whose runner
    // logs the error.
    platform::Routine CoShowInterstitial();

    // Read-only views for the game and tests.
    bool StartCalled() const { return startCalled; }
    bool MediationSdkInitComplete() const { return mediationSdkInitComplete; }
    bool BannerInitComplete() const { return bannerInitComplete; }
    bool PlayingInterstitial() const { return playingInterstitial; }
    float Time() const { return time; }
    const AdKeys* Keys() const { return adKeys.get(); }

private:
    void Start();
    void EnsureStarted();
    void OnMediationSdkInitialized(const platform::SdkConfiguration& configuration);
    void OnRevenuePaid(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialHidden(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialDisplayFailed(const std::string& adUnitId, const platform::AdErrorInfo& errorInfo,
                                     const platform::AdInfo& adInfo);
    void OnInterstitialEnd();

    platform::Ref<HiddenCommand> hiddenCommand;
    float engagementEventInterval = 30;
    bool showInterstitial = false;
    bool bannerInitComplete = false;
    bool mediationSdkInitComplete = false;
    std::unique_ptr<AdKeys> adKeys;
    float time = 0;
    bool playingInterstitial = false;
    bool startCalled = false;
};

}  // namespace Orvane
