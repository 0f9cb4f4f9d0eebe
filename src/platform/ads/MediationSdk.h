#pragma once
#include <functional>
#include <string>

#include "platform/math/Color.h"

namespace platform {

// What the mediation SDK reports about one ad impression.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // "INTER", "REWARDED", "BANNER"
    std::string networkName;
    std::string placement;
    double revenue = 0;  // US dollars
};

struct AdErrorInfo {
    int code = 0;
    std::string message;
};

// Handed to the initialised handlers; callers may ignore it.
struct SdkConfiguration {
    bool isSuccessfullyInitialized = true;
};

enum class BannerPosition { TopCenter, BottomCenter };

// The ad-mediation SDK as the game uses it. Handlers are called back on the frame-loop thread,
// in the order they were added; none may be removed, so a handler must check that its owner
// is still alive.
class MediationSdk {
public:
    using InitializedHandler = std::function<void(const SdkConfiguration&)>;
    using AdHandler = std::function<void(const std::string& adUnitId, const AdInfo&)>;
    using DisplayFailedHandler =
        std::function<void(const std::string& adUnitId, const AdErrorInfo&, const AdInfo&)>;

    virtual ~MediationSdk() = default;

    virtual void AddSdkInitializedHandler(InitializedHandler h) = 0;
    virtual void AddInterstitialRevenuePaidHandler(AdHandler h) = 0;
    virtual void AddRewardedRevenuePaidHandler(AdHandler h) = 0;
    virtual void AddBannerRevenuePaidHandler(AdHandler h) = 0;
    virtual void AddInterstitialHiddenHandler(AdHandler h) = 0;
    virtual void AddInterstitialDisplayFailedHandler(DisplayFailedHandler h) = 0;

    // The key is a secret of the build: implementations never log or show it in the clear.
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;

    virtual void ShowMediationDebugger() = 0;
};

}  // namespace platform
