/*
 * Connects the game to the mediation and attribution SDKs through one lazily started object. Start
 * reads the key set, registers the callbacks and begins initialisation; OnFrame then creates the
 * banner once mediation reports itself initialised, and times the engagement events. An
 * interstitial is a handshake: CoShowInterstitial raises playingInterstitial and waits, and the
 * hidden or failed callback lowers it. adKeys is null until Start has run, so level events and
 * interstitials call EnsureStarted before reading it.
 */
#include "Orvane/ads/ScalabilityAdWrapper.h"

#include <stdexcept>

#include "Orvane/ads/HiddenCommand.h"
#include "platform/ads/Ads.h"
#include "platform/ads/AttributionSdk.h"
#include "platform/ads/MediationSdk.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Orvane {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<ScalabilityAdWrapper>("Orvane.ScalabilityAdWrapper");
constexpr platform::Color kBannerBackground{1, 1, 1, 0.8f};
}  // namespace

void ScalabilityAdWrapper::Fields(platform::FieldVisitor& f) {
    f("hiddenCommand", hiddenCommand);
    f("engagementEventInterval", engagementEventInterval);
    f("showInterstitial", showInterstitial);
}

void ScalabilityAdWrapper::OnFirstFrame() { EnsureStarted(); }

void ScalabilityAdWrapper::EnsureStarted() {
    if (!startCalled) Start();
}

void ScalabilityAdWrapper::Start() {
    if (startCalled) return;
    // Set before any other work because SendAttributionEvent, called at the end of Start, goes
    // through EnsureStarted and would otherwise enter Start again.
    startCalled = true;

    // The SDKs call back on the frame loop; every handler checks that the wrapper still exists.
    platform::Ref<ScalabilityAdWrapper> self(this);
    if (HiddenCommand* gesture = hiddenCommand.Get()) {
        gesture->onMatch([self] {
            if (self && self->mediationSdkInitComplete) platform::Ads::Mediation().ShowMediationDebugger();
        });
    } else {
        platform::Log::Error("ScalabilityAdWrapper: hiddenCommand is not set; the hidden tap code stays unarmed.");
    }

    adKeys = AdKeys::Instantiate();
    platform::MediationSdk& mediation = platform::Ads::Mediation();
    if (!AdKeys::IsSet(adKeys->MediationSdkKey())) {
        // Without a key there is no initialisation to wait for, so the flag is raised at once. It
        // therefore does not prove that the SDK is running; OnFrame and CoShowInterstitial ask
        // IsInitialized() for that.
        mediationSdkInitComplete = true;
        platform::Log::Error("ScalabilityAdWrapper: no mediation SDK key is set; skipping the mediation SDK initialisation.");
    } else {
        mediationSdkInitComplete = false;
        // All handlers are added before InitializeSdk, so no completion or revenue callback can
        // arrive unheard.
        mediation.AddSdkInitializedHandler([self](const platform::SdkConfiguration& configuration) {
            if (self) self->OnMediationSdkInitialized(configuration);
        });
        auto revenue = [self](const std::string& adUnitId, const platform::AdInfo& info) {
            if (self) self->OnRevenuePaid(adUnitId, info);
        };
        mediation.AddInterstitialRevenuePaidHandler(revenue);
        mediation.AddRewardedRevenuePaidHandler(revenue);
        mediation.AddBannerRevenuePaidHandler(revenue);
        mediation.SetSdkKey(*adKeys->MediationSdkKey());
        mediation.InitializeSdk();
    }

    AdKeys::Value interstitial = adKeys->MediationInterstitialAdUnitId();
    if (showInterstitial && AdKeys::IsSet(interstitial)) {
        // These two callbacks are what ends the wait in CoShowInterstitial, and each also requests
        // the next ad, so one load here keeps the cycle going.
        mediation.AddInterstitialHiddenHandler([self](const std::string& adUnitId, const platform::AdInfo& info) {
            if (self) self->OnInterstitialHidden(adUnitId, info);
        });
        mediation.AddInterstitialDisplayFailedHandler(
            [self](const std::string& adUnitId, const platform::AdErrorInfo& error, const platform::AdInfo& info) {
                if (self) self->OnInterstitialDisplayFailed(adUnitId, error, info);
            });
        mediation.LoadInterstitial(*interstitial);
    }

    // With no banner unit there is nothing to create, and the raised flag keeps OnFrame from
    // trying.
    if (!AdKeys::IsSet(adKeys->MediationBannerAdUnitId())) bannerInitComplete = true;

    platform::Ads::Attribution().Start(
        {adKeys->AttributionAppToken().value_or(""), platform::AttributionEnvironment::Production});
    SendAttributionEvent(adKeys->AttributionSessionStartEventToken());
}

void ScalabilityAdWrapper::OnFrame() {
    platform::MediationSdk& mediation = platform::Ads::Mediation();
    AdKeys::Value banner = adKeys ? adKeys->MediationBannerAdUnitId() : std::nullopt;
    if (!bannerInitComplete && mediation.IsInitialized() && AdKeys::IsSet(banner)) {
        // Raised before the calls below so that the banner is created once, not on every frame.
        bannerInitComplete = true;
        mediation.CreateBanner(*banner, platform::BannerPosition::BottomCenter);
        mediation.SetBannerBackgroundColor(*banner, kBannerBackground);
        mediation.ShowBanner(*banner);
    }

    // Game time, so a paused game (time scale 0) earns no engagement; one event per frame at
    // most, and a long frame carries its excess over to the next.
    time += platform::Time::Delta();
    // With an interval of 30, a single 65-second frame starting from 0 sends one event and leaves
    // 35; the next frame sends another and leaves about 5.
    if (time >= engagementEventInterval) {
        SendAttributionEvent(adKeys ? adKeys->AttributionEngagementEventToken() : std::nullopt);
        time -= engagementEventInterval;
    }
}

void ScalabilityAdWrapper::SendAttributionEvent(const AdKeys::Value& token) {
    EnsureStarted();
    if (AdKeys::IsSet(token)) platform::Ads::Attribution().TrackEvent(*token);
}

void ScalabilityAdWrapper::OnLevelStart() {
    // Needed although SendAttributionEvent also ensures the start: its argument reads adKeys
    // first, which is null until Start has run.
    EnsureStarted();
    SendAttributionEvent(adKeys->AttributionLevelStartEventToken());
}

void ScalabilityAdWrapper::OnLevelEnd(bool justLooped) {
    EnsureStarted();
    SendAttributionEvent(adKeys->AttributionLevelEndEventToken());
    // A looped level sends two events, the end event first and then the loop event.
    if (justLooped) SendAttributionEvent(adKeys->AttributionLevelLoopEventToken());
}

platform::Routine ScalabilityAdWrapper::CoShowInterstitial() {
    EnsureStarted();
    // Start adds the callbacks that end the wait only when this flag is on, so with it off a shown
    // ad would leave the loop below waiting forever.
    if (!showInterstitial)
        throw std::logic_error("ScalabiliryAdWrapper.CoShowInterstitial: enable 'showInterstitial' flag.");
    platform::MediationSdk& mediation = platform::Ads::Mediation();
    std::string adUnitId = adKeys->MediationInterstitialAdUnitId().value_or("");
    if (mediation.IsInitialized() && mediation.IsInterstitialReady(adUnitId)) {
        // Raised before the show call, so a callback that arrives during that call is not
        // overwritten. When no ad is ready the flag stays as it was, and the routine finishes at
        // once unless an earlier interstitial is still showing.
        playingInterstitial = true;
        mediation.ShowInterstitial(adUnitId);
    }
    while (playingInterstitial) co_await platform::NextFrame();
}

void ScalabilityAdWrapper::OnMediationSdkInitialized(const platform::SdkConfiguration&) {
    mediationSdkInitComplete = true;
}

// Shared by the interstitial, rewarded and banner callbacks. The amount is passed on unconverted
// and labelled as USD.
void ScalabilityAdWrapper::OnRevenuePaid(const std::string&, const platform::AdInfo& adInfo) {
    platform::AttributionAdRevenue record;
    record.source = platform::AttributionSdk::kAdRevenueSourceMediation;
    record.revenue = adInfo.revenue;
    record.currency = "USD";
    record.network = adInfo.networkName;
    record.adUnit = adInfo.adUnitIdentifier;
    record.placement = adInfo.placement;
    platform::Ads::Attribution().TrackAdRevenue(record);
}

void ScalabilityAdWrapper::OnInterstitialHidden(const std::string&, const platform::AdInfo&) { OnInterstitialEnd(); }

// A failed display counts as an end too; otherwise the routine waiting in CoShowInterstitial would
// never resume.
void ScalabilityAdWrapper::OnInterstitialDisplayFailed(const std::string&, const platform::AdErrorInfo&,
                                                       const platform::AdInfo&) {
    OnInterstitialEnd();
}

void ScalabilityAdWrapper::OnInterstitialEnd() {
    // The next ad is requested before the flag drops, so a waiting routine resumes with the
    // following load already under way.
    platform::Ads::Mediation().LoadInterstitial(adKeys->MediationInterstitialAdUnitId().value_or(""));
    playingInterstitial = false;
}

}  // namespace Orvane
