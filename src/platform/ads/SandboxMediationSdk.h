#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ads/AdSandboxSettings.h"
#include "platform/ads/MediationSdk.h"

namespace platform {

class AdEventsLog;

// A local stand-in for the mediation SDK: it answers on the frame loop after the delays of its
// settings, records every call and event in the events log, and never touches the network.
// Handlers are called from Step, never from inside the call that caused them.
class SandboxMediationSdk final : public MediationSdk {
public:
    enum class InterstitialState { Loading, Ready, Showing, Closed, NoFill };
    struct Interstitial {
        InterstitialState state = InterstitialState::Loading;
        float elapsed = 0;  // real seconds in the current state
    };
    struct Banner {
        BannerPosition position = BannerPosition::BottomCenter;
        Color background = Color::Clear();
        bool shown = false;
    };

    SandboxMediationSdk(AdEventsLog& log, const AdSandboxSettings& settings) : _log(log), _settings(settings) {}

    void AddSdkInitializedHandler(InitializedHandler h) override;
    void AddInterstitialRevenuePaidHandler(AdHandler h) override;
    void AddRewardedRevenuePaidHandler(AdHandler h) override;
    void AddBannerRevenuePaidHandler(AdHandler h) override;
    void AddInterstitialHiddenHandler(AdHandler h) override;
    void AddInterstitialDisplayFailedHandler(DisplayFailedHandler h) override;

    void SetSdkKey(const std::string& key) override;
    void InitializeSdk() override;
    bool IsInitialized() const override { return _initialized; }

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override;

    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, Color color) override;
    void ShowBanner(const std::string& adUnitId) override;

    void ShowMediationDebugger() override;

    // Advances the delays by `realDelta` seconds and delivers the events that are due.
    void Step(float realDelta);
    // The close control of the test ad: hides the interstitial on screen, if any.
    void CloseInterstitial();
    void CloseDebugger();
    // The debugger's test: an interstitial for `adUnitId`, ready at once and shown through the
    // usual path (revenue, close control, hidden or display-failed event). Needs the SDK started.
    void ShowTestAd(const std::string& adUnitId);

    bool Initializing() const { return _initializing; }
    bool DebuggerOpen() const { return _debuggerOpen; }
    // The ad unit of the interstitial on screen; empty when none is.
    const std::string& ShowingAdUnit() const { return _showing; }
    const std::string& MaskedKey() const { return _maskedKey; }
    const std::map<std::string, Interstitial>& Interstitials() const { return _interstitials; }
    const std::map<std::string, Banner>& Banners() const { return _banners; }

private:
    AdInfo Info(const std::string& adUnitId, const char* format) const;
    void Raise(std::function<void()> event) { _pending.push_back(std::move(event)); }
    void PayRevenue(const std::string& adUnitId, const char* format, const std::vector<AdHandler>& handlers);
    // Whether the next answered load gets an ad: exactly fillRate of them do, spread evenly.
    bool NextLoadFills();

    AdEventsLog& _log;
    const AdSandboxSettings& _settings;
    std::string _maskedKey;
    bool _keySet = false;
    bool _initializing = false, _initialized = false;
    float _initElapsed = 0;
    long _answeredLoads = 0;
    bool _debuggerOpen = false;
    std::string _showing;
    std::map<std::string, Interstitial> _interstitials;
    std::map<std::string, Banner> _banners;
    std::deque<std::function<void()>> _pending;

    std::vector<InitializedHandler> _onInitialized;
    std::vector<AdHandler> _onInterRevenue, _onRewardedRevenue, _onBannerRevenue, _onHidden;
    std::vector<DisplayFailedHandler> _onDisplayFailed;
};

}  // namespace platform
