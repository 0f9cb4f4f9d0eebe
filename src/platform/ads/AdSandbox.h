#pragma once
#include <filesystem>

#include "platform/ads/AdEventsLog.h"
#include "platform/ads/AdSandboxSettings.h"
#include "platform/ads/SandboxAttributionSdk.h"
#include "platform/ads/SandboxMediationSdk.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/math/Vec2.h"

namespace platform {

class Painter;
class AdSandboxView;

// The local ad and attribution sandbox of a runtime: both stand-in SDKs, their shared events
// log, and what they put on screen (the banner, a full-screen test ad with a close control,
// the debugger overlay). Its answers come from the data file AdSandboxSettings::kResource. Stepped in real time by the frame loop. On screen through its view
// (AdSandboxView), which also hands it the presses on its close controls.
class AdSandbox final : public RuntimeSystem {
public:
    // Entries go to AdEventsLog::kFileName in `logFolder` (empty: memory only).
    explicit AdSandbox(const std::filesystem::path& logFolder);

    // The current runtime's sandbox, created on first use with its log in the save store's folder
    // (the default save folder when the runtime has no store) and its view in the persistent scene.
    static AdSandbox& Current();

    SandboxMediationSdk& Mediation() { return _mediation; }
    SandboxAttributionSdk& Attribution() { return _attribution; }
    AdSandboxSettings& Settings() { return _settings; }
    const AdEventsLog& Events() const { return _log; }

    void OnLateFrame() override;

    // Draws whatever the sandbox shows, above everything else; the host calls it last.
    void Draw(Painter& painter) const;
    // A press at `screen` pixels; true when a full-screen view of the sandbox took it.
    bool Tap(Vec2 screen, Vec2 screenSize);
    // A full-screen view (test ad or debugger) is open and takes every press.
    bool Modal() const { return !_mediation.ShowingAdUnit().empty() || _mediation.DebuggerOpen(); }

    struct Rect {
        Vec2 min, max;
        bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    };
    // The close control of the full-screen views: a square at the top-right corner.
    static Rect CloseControl(Vec2 screenSize);
    // The debugger's "Show test ad" control at the bottom centre; it shows while the SDK is
    // started and the run has a development interstitial ad unit.
    static Rect TestAdControl(Vec2 screenSize);
    bool CanShowTestAd() const;
    // A banner at the bottom or top centre: 320 x 50 at a 360-pixel-wide reference screen.
    static Rect BannerArea(Vec2 screenSize, BannerPosition position);

private:
    void DrawTestAd(Painter& p, Vec2 size) const;
    void DrawDebugger(Painter& p, Vec2 size) const;
    // The view takes presses only while a full-screen view is open.
    void UpdateView();

    AdSandboxSettings _settings;
    AdEventsLog _log;
    SandboxMediationSdk _mediation;
    SandboxAttributionSdk _attribution;
    Ref<AdSandboxView> _view;
};

}  // namespace platform
