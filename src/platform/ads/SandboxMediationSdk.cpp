/*
 * Imitates an ad-mediation SDK with timers, per-ad-unit state and a queue of events. Showing or
 * closing an ad changes its state at once, while the handlers this causes are queued by Raise and
 * run at the end of Step. A non-empty key must be set before InitializeSdk, and loads make no
 * progress until the initialised event has been delivered. An interstitial goes from Loading to
 * Ready or NoFill, and from Ready to Showing and Closed; _showing names the one on screen and
 * keeps a second from opening.
 */
#include "platform/ads/SandboxMediationSdk.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ads/AdEventsLog.h"
#include "platform/ads/SecretMask.h"

namespace platform {

namespace {
using Json = nlohmann::ordered_json;

// The "call" key marks what was asked of the SDK and the "event" key in the next helper marks what
// it answered, so the two can be told apart in the log.
Json Call(const char* name) { return Json{{"sdk", "mediation"}, {"call", name}}; }
Json Event(const char* name) { return Json{{"sdk", "mediation"}, {"event", name}}; }
Json Colour(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
const char* PositionName(BannerPosition p) { return p == BannerPosition::TopCenter ? "top_center" : "bottom_center"; }
}  // namespace

void SandboxMediationSdk::AddSdkInitializedHandler(InitializedHandler h) {
    _log.Append(Call("SubscribeSdkInitialized"));
    // A handler added after the initialised event has been delivered is not called for it; the
    // event is raised once.
    _onInitialized.push_back(std::move(h));
}
void SandboxMediationSdk::AddInterstitialRevenuePaidHandler(AdHandler h) {
    _log.Append(Call("SubscribeInterstitialRevenuePaid"));
    _onInterRevenue.push_back(std::move(h));
}
void SandboxMediationSdk::AddRewardedRevenuePaidHandler(AdHandler h) {
    _log.Append(Call("SubscribeRewardedRevenuePaid"));
    _onRewardedRevenue.push_back(std::move(h));
}
void SandboxMediationSdk::AddBannerRevenuePaidHandler(AdHandler h) {
    _log.Append(Call("SubscribeBannerRevenuePaid"));
    _onBannerRevenue.push_back(std::move(h));
}
void SandboxMediationSdk::AddInterstitialHiddenHandler(AdHandler h) {
    _log.Append(Call("SubscribeInterstitialHidden"));
    _onHidden.push_back(std::move(h));
}
void SandboxMediationSdk::AddInterstitialDisplayFailedHandler(DisplayFailedHandler h) {
    _log.Append(Call("SubscribeInterstitialDisplayFailed"));
    _onDisplayFailed.push_back(std::move(h));
}

void SandboxMediationSdk::SetSdkKey(const std::string& key) {
    _maskedKey = MaskSecret(key);
    // The key itself is not kept, so this flag is what InitializeSdk checks.
    _keySet = !key.empty();
    Json e = Call("SetSdkKey");
    e["key"] = _maskedKey;
    _log.Append(e);
}

void SandboxMediationSdk::InitializeSdk() {
    Json e = Call("InitializeSdk");
    if (_initializing || _initialized) {
        e["result"] = "already started";
    } else if (!_keySet) {
        // A real SDK refuses to start without a key; the sandbox does the same.
        e["result"] = "refused: no SDK key";
    } else {
        // Only starts the timer. _initialized stays false until Step delivers the event.
        _initializing = true;
        _initElapsed = 0;
    }
    _log.Append(e);
}

void SandboxMediationSdk::LoadInterstitial(const std::string& adUnitId) {
    Json e = Call("LoadInterstitial");
    e["adUnitId"] = adUnitId;
    _log.Append(e);
    Interstitial& ad = _interstitials[adUnitId];
    if (ad.state == InterstitialState::Showing) return;  // the next load waits for the close
    // Starts over in Loading with no time elapsed, so loading again discards an ad that was
    // already Ready. A load made before initialisation waits here: with the default delays, one
    // requested together with InitializeSdk is answered after about 1.5 seconds, 0.5 for the start
    // and 1.0 for the load.
    ad = Interstitial{};
}

bool SandboxMediationSdk::IsInterstitialReady(const std::string& adUnitId) const {
    auto it = _interstitials.find(adUnitId);
    return _initialized && it != _interstitials.end() && it->second.state == InterstitialState::Ready;
}

// Reads the settings at the moment of the call, so callers build the info before queueing an event
// and later changes to the settings do not alter it.
AdInfo SandboxMediationSdk::Info(const std::string& adUnitId, const char* format) const {
    return AdInfo{adUnitId, format, _settings.networkName, _settings.placement, _settings.revenuePerImpression};
}

// The queued event holds `handlers` by reference until Step runs it, so pass one of the member
// lists and never a temporary.
void SandboxMediationSdk::PayRevenue(const std::string& adUnitId, const char* format,
                                     const std::vector<AdHandler>& handlers) {
    AdInfo info = Info(adUnitId, format);
    Raise([this, adUnitId, info, &handlers] {
        Json e = Event("RevenuePaid");
        e["adUnitId"] = adUnitId;
        e["format"] = info.adFormat;
        e["revenue"] = info.revenue;
        e["network"] = info.networkName;
        e["placement"] = info.placement;
        _log.Append(e);
        for (size_t i = 0; i < handlers.size(); ++i) handlers[i](adUnitId, info);
    });
}

void SandboxMediationSdk::ShowInterstitial(const std::string& adUnitId) {
    Json e = Call("ShowInterstitial");
    e["adUnitId"] = adUnitId;
    _log.Append(e);
    auto it = _interstitials.find(adUnitId);
    bool ready = _initialized && it != _interstitials.end() && it->second.state == InterstitialState::Ready;
    bool busy = !_showing.empty();
    if (!ready || busy || _settings.failDisplay) {
        // Being busy takes precedence in the message over not being ready, and the simulated
        // failure is named only when neither applies.
        AdErrorInfo error{-1, busy ? "another ad is on screen"
                              : !ready ? "no interstitial is ready for this ad unit"
                                       : "simulated display failure"};
        // Only a simulated failure uses up the ad, which must then be loaded again. When another
        // ad is on screen, a Ready one keeps its state and can be shown later. The test also keeps
        // `it` from being used when the ad unit was not found.
        if (ready && !busy) it->second = Interstitial{InterstitialState::Closed, 0};
        AdInfo info = Info(adUnitId, "INTER");
        Raise([this, adUnitId, error, info] {
            Json f = Event("InterstitialDisplayFailed");
            f["adUnitId"] = adUnitId;
            f["error"] = error.message;
            _log.Append(f);
            for (size_t i = 0; i < _onDisplayFailed.size(); ++i) _onDisplayFailed[i](adUnitId, error, info);
        });
        return;
    }
    // Resetting the elapsed time here makes the auto-close delay count from the show.
    it->second = Interstitial{InterstitialState::Showing, 0};
    _showing = adUnitId;
    PayRevenue(adUnitId, "INTER", _onInterRevenue);
}

void SandboxMediationSdk::CloseInterstitial() {
    if (_showing.empty()) return;
    // Copied first because clearing _showing would lose the name. It is cleared before the event
    // is queued, so a hidden handler can already show the next interstitial.
    std::string adUnitId = _showing;
    _showing.clear();
    _interstitials[adUnitId] = Interstitial{InterstitialState::Closed, 0};
    AdInfo info = Info(adUnitId, "INTER");
    Raise([this, adUnitId, info] {
        Json e = Event("InterstitialHidden");
        e["adUnitId"] = adUnitId;
        _log.Append(e);
        for (size_t i = 0; i < _onHidden.size(); ++i) _onHidden[i](adUnitId, info);
    });
}

void SandboxMediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    Json e = Call("CreateBanner");
    e["adUnitId"] = adUnitId;
    e["position"] = PositionName(position);
    _log.Append(e);
    // Creating a banner again replaces the old one: it is hidden, its background is clear, and the
    // next ShowBanner counts as a new impression.
    _banners[adUnitId] = Banner{position, Color::Clear(), false};
}

void SandboxMediationSdk::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    Json e = Call("SetBannerBackgroundColor");
    e["adUnitId"] = adUnitId;
    e["color"] = Colour(color);
    _log.Append(e);
    auto it = _banners.find(adUnitId);
    if (it != _banners.end()) it->second.background = color;
}

void SandboxMediationSdk::ShowBanner(const std::string& adUnitId) {
    Json e = Call("ShowBanner");
    e["adUnitId"] = adUnitId;
    auto it = _banners.find(adUnitId);
    if (it == _banners.end()) e["result"] = "ignored: banner not created";
    _log.Append(e);
    // Revenue belongs to the change from hidden to shown, so repeated calls stop here and a banner
    // pays at most once per CreateBanner.
    if (it == _banners.end() || it->second.shown) return;
    it->second.shown = true;
    if (_initialized) PayRevenue(adUnitId, "BANNER", _onBannerRevenue);
}

void SandboxMediationSdk::ShowMediationDebugger() {
    Json e = Call("ShowMediationDebugger");
    _log.Append(e);
    _debuggerOpen = true;
}

void SandboxMediationSdk::CloseDebugger() { _debuggerOpen = false; }

void SandboxMediationSdk::ShowTestAd(const std::string& adUnitId) {
    if (!_initialized || adUnitId.empty() || !_showing.empty()) return;
    _debuggerOpen = false;
    // Overwrites whatever state the ad unit had, skipping the load delay and the fill rate without
    // counting as an answered load. A simulated display failure still applies in ShowInterstitial.
    _interstitials[adUnitId] = Interstitial{InterstitialState::Ready, 0};
    ShowInterstitial(adUnitId);
}

// Load n + 1 fills when the running total of load count times rate passes a whole number. At a
// rate of 0.25 the totals are 0.25, 0.5, 0.75 and 1.0, so the fourth load fills, then the eighth.
// A rate of 1 fills each load and 0 fills none, with no randomness, so runs repeat.
bool SandboxMediationSdk::NextLoadFills() {
    double rate = std::clamp(static_cast<double>(_settings.fillRate), 0.0, 1.0);
    long n = _answeredLoads++;
    return std::floor(static_cast<double>(n + 1) * rate + 1e-9) > std::floor(static_cast<double>(n) * rate + 1e-9);
}

void SandboxMediationSdk::Step(float realDelta) {
    if (_initializing) {
        _initElapsed += realDelta;
        if (_initElapsed >= _settings.initDelaySeconds) {
            _initializing = false;
            Raise([this] {
                // Set inside the event, so handlers already see the SDK as initialised. The load
                // timers above the delivery loop begin with the next Step.
                _initialized = true;
                _log.Append(Event("SdkInitialized"));
                SdkConfiguration config;
                for (size_t i = 0; i < _onInitialized.size(); ++i) _onInitialized[i](config);
            });
        }
    }
    if (_initialized) {
        for (auto& [adUnitId, ad] : _interstitials) {
            ad.elapsed += realDelta;
            if (ad.state == InterstitialState::Loading && ad.elapsed >= _settings.loadDelaySeconds) {
                // Loads that fall due in the same Step are answered in the map's order, by ad unit
                // identifier, which decides which of them takes the next fill.
                bool fills = NextLoadFills();
                ad = Interstitial{fills ? InterstitialState::Ready : InterstitialState::NoFill, 0};
                Json e = Event(fills ? "InterstitialLoaded" : "InterstitialLoadFailed");
                e["adUnitId"] = adUnitId;
                if (!fills) e["error"] = "no fill";
                // The SDK interface has no handler for load answers, so they are only logged and
                // callers poll IsInterstitialReady.
                _log.Append(e);
            }
            if (ad.state == InterstitialState::Showing && _settings.autoCloseSeconds > 0 &&
                ad.elapsed >= _settings.autoCloseSeconds)
                CloseInterstitial();
        }
    }
    // Handlers may call back into the SDK and raise further events; those are delivered too.
    while (!_pending.empty()) {
        // Taken off the queue before it runs, so events raised by its handlers join the back and
        // keep their order. The loop ends only when the queue is empty: a handler that answers
        // each display failure with another failing ShowInterstitial would keep it running
        // forever.
        std::function<void()> event = std::move(_pending.front());
        _pending.pop_front();
        event();
    }
}

}  // namespace platform
