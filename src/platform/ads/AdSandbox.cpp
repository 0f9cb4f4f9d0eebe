/*
 * Stands in for the ad services: _mediation holds the ad states, _log the recorded calls, and this
 * class draws them and routes taps. Current creates the sandbox on first use as a system of the
 * runtime. Each late frame steps the mediation and then tells the view whether to catch input; Tap
 * changes the same state and refreshes the view at once. Drawing and tapping share the rectangle
 * functions, so a control is hit where it is seen. Coordinates start at the bottom left with y
 * going up.
 */
#include "platform/ads/AdSandbox.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/ads/AdSandboxView.h"
#include "platform/render/Painter.h"
#include "platform/save/SaveStore.h"

namespace platform {

namespace {
constexpr Color kTextLight{0.95f, 0.95f, 0.97f, 1};
constexpr Color kTextDim{0.65f, 0.68f, 0.75f, 1};
constexpr Color kTextDark{0.15f, 0.15f, 0.18f, 1};
constexpr size_t kMaxLineChars = 120;

// A long masked secret in a line that fits: its start and its length.
std::string Compact(const std::string& masked) {
    // Up to 12 characters stay whole; a text of 40 becomes its first 12 followed by "... (40
    // characters)".
    if (masked.size() <= 12) return masked;
    return masked.substr(0, 12) + "... (" + std::to_string(masked.size()) + " characters)";
}

const char* StateName(SandboxMediationSdk::InterstitialState s) {
    switch (s) {
        case SandboxMediationSdk::InterstitialState::Loading: return "loading";
        case SandboxMediationSdk::InterstitialState::Ready: return "ready";
        case SandboxMediationSdk::InterstitialState::Showing: return "showing";
        case SandboxMediationSdk::InterstitialState::Closed: return "closed (load again)";
        case SandboxMediationSdk::InterstitialState::NoFill: return "no fill (load again)";
    }
    return "?";
}

// One log entry in a line of the debugger: "#frame sdk call key=value ...".
std::string Describe(const nlohmann::ordered_json& e) {
    // An entry with frame 12, sdk "a", call "load" and ok true reads "#12 a load ok=true". Strings
    // are taken without their quotes, other values as JSON.
    std::string line;
    for (auto it = e.begin(); it != e.end(); ++it) {
        if (!line.empty()) line += ' ';
        std::string v = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
        if (it.key() == "frame") line += "#" + v;
        else if (it.key() == "sdk" || it.key() == "call" || it.key() == "event") line += v;
        else line += it.key() + "=" + v;
    }
    // The cut leaves room for the dots, so the result is 117 characters plus three.
    if (line.size() > kMaxLineChars) line = line.substr(0, kMaxLineChars - 3) + "...";
    return line;
}

void DrawCloseControl(Painter& p, Vec2 size) {
    AdSandbox::Rect r = AdSandbox::CloseControl(size);
    Vec2 c = (r.min + r.max) * 0.5f;
    float radius = (r.max.x - r.min.x) * 0.5f;
    p.FillCircle(c, radius, Color{0.9f, 0.9f, 0.92f, 1});
    // Arms of 0.45 of the radius keep the cross inside the circle: a radius of 20 gives 9 each
    // way.
    float arm = radius * 0.45f;
    p.Line(c + Vec2{-arm, -arm}, c + Vec2{arm, arm}, radius * 0.16f, kTextDark);
    p.Line(c + Vec2{-arm, arm}, c + Vec2{arm, -arm}, radius * 0.16f, kTextDark);
}
}  // namespace

AdSandbox::AdSandbox(const std::filesystem::path& logFolder)
    : _log(logFolder), _mediation(_log, _settings), _attribution(_log) {
    _settings.Load();
}

AdSandbox& AdSandbox::Current() {
    Runtime& rt = Runtime::Current();
    if (AdSandbox* s = rt.FindSystem<AdSandbox>()) return *s;
    // Without a store the log goes to the default save folder.
    std::filesystem::path folder = rt.Store() ? rt.Store()->Folder() : SaveStore::DefaultFolder();
    auto sandbox = std::make_unique<AdSandbox>(folder);
    // Taken before the move, because the pointer gives up ownership there while the object stays
    // in place.
    AdSandbox& ref = *sandbox;
    rt.AddSystem(std::move(sandbox));
    ref._view = Ref<AdSandboxView>(&AdSandboxView::Create());
    return ref;
}

void AdSandbox::OnLateFrame() {
    // Unscaled time keeps ad loading and initialising independent of the game's time scale.
    _mediation.Step(Runtime::Current().UnscaledDeltaTime());
    UpdateView();
}

void AdSandbox::UpdateView() {
    // Input is caught only while something modal is up; a banner drawn alone does not need it.
    if (AdSandboxView* view = _view.Get()) view->SetRaycastTarget(Modal());
}

bool AdSandbox::Tap(Vec2 screen, Vec2 screenSize) {
    // False lets the caller pass the tap on. Below this point the tap counts as used even when it
    // hits no control, so it does not reach the game underneath.
    if (!Modal()) return false;
    // The button is drawn only under these same conditions, so its area is dead otherwise.
    if (_mediation.DebuggerOpen() && CanShowTestAd() && TestAdControl(screenSize).Contains(screen)) {
        _mediation.ShowTestAd(_settings.DevelopmentAdUnitId(AdFormat::Interstitial));
        UpdateView();
    } else if (CloseControl(screenSize).Contains(screen)) {
        // The debugger lies above the test ad, so it closes first.
        if (_mediation.DebuggerOpen()) _mediation.CloseDebugger();
        else _mediation.CloseInterstitial();
        UpdateView();
    }
    return true;
}

AdSandbox::Rect AdSandbox::CloseControl(Vec2 size) {
    // A tenth of the width, but at least 24: a 400 by 800 screen gives a side of 40 and a margin
    // of 12, hence the square from (348, 748) to (388, 788).
    float side = std::max(24.0f, size.x * 0.1f);
    float margin = size.x * 0.03f;
    Vec2 max{size.x - margin, size.y - margin};
    return {max - Vec2{side, side}, max};
}

AdSandbox::Rect AdSandbox::TestAdControl(Vec2 size) {
    // On 400 by 800 this is 200 by 48, from (100, 32) to (300, 80). The height does not fall below
    // 36.
    Vec2 extent{size.x * 0.5f, std::max(36.0f, size.y * 0.06f)};
    Vec2 min{(size.x - extent.x) * 0.5f, size.y * 0.04f};
    return {min, min + extent};
}

bool AdSandbox::CanShowTestAd() const {
    // Needs both a finished initialisation and an interstitial unit in the settings, since Tap
    // passes that unit on.
    return _mediation.IsInitialized() && !_settings.DevelopmentAdUnitId(AdFormat::Interstitial).empty();
}

AdSandbox::Rect AdSandbox::BannerArea(Vec2 size, BannerPosition position) {
    // The banner is 320 by 50 on a width of 360 and scales with the width: 720 gives 640 by 100,
    // starting at x 40. Any position other than BottomCenter goes to the top.
    float scale = size.x / 360.0f;
    Vec2 extent{320 * scale, 50 * scale};
    float x = (size.x - extent.x) * 0.5f;
    float y = position == BannerPosition::BottomCenter ? 0 : size.y - extent.y;
    return {{x, y}, {x + extent.x, y + extent.y}};
}

void AdSandbox::Draw(Painter& p) const {
    Vec2 size{static_cast<float>(p.Width()), static_cast<float>(p.Height())};
    // Painted from back to front: banners, then the test ad, then the debugger, matching the order
    // in which Tap closes the two upper layers.
    for (const auto& [adUnitId, banner] : _mediation.Banners()) {
        if (!banner.shown) continue;
        Rect r = BannerArea(size, banner.position);
        float h = r.max.y - r.min.y;
        p.FillRect(r.min, r.max, banner.background);
        Vec2 c = (r.min + r.max) * 0.5f;
        p.Text("Test banner", c + Vec2{0, h * 0.14f}, h * 0.32f, kTextDark, Painter::Align::Center, true);
        p.Text(adUnitId, c - Vec2{0, h * 0.24f}, h * 0.22f, kTextDark);
    }
    if (!_mediation.ShowingAdUnit().empty()) DrawTestAd(p, size);
    if (_mediation.DebuggerOpen()) DrawDebugger(p, size);
}

void AdSandbox::DrawTestAd(Painter& p, Vec2 size) const {
    p.FillRect({0, 0}, size, Color{0.12f, 0.13f, 0.18f, 1});
    float cx = size.x * 0.5f, line = size.y * 0.03f;
    p.Text("Test ad", {cx, size.y * 0.62f}, line * 2.2f, kTextLight, Painter::Align::Center, true);
    p.Text("Ad unit: " + _mediation.ShowingAdUnit(), {cx, size.y * 0.62f - line * 2.5f}, line, kTextDim);
    p.Text(_settings.networkName, {cx, size.y * 0.62f - line * 3.8f}, line, kTextDim);
    char revenue[48];
    std::snprintf(revenue, sizeof revenue, "Revenue: %.4f USD", _settings.revenuePerImpression);
    p.Text(revenue, {cx, size.y * 0.62f - line * 5.1f}, line, kTextDim);
    DrawCloseControl(p, size);
}

void AdSandbox::DrawDebugger(Painter& p, Vec2 size) const {
    p.FillRect({0, 0}, size, Color{0.05f, 0.05f, 0.08f, 0.94f});
    float line = std::max(10.0f, size.y * 0.022f);
    // Text starts a fifth of the width below the top edge, which leaves the corner to the close
    // control.
    float x = size.x * 0.05f, y = size.y - size.x * 0.2f;
    float maxWidth = size.x - 2 * x;
    // Writes one line at y and moves y down by 1.35 line heights. Once y is below one line height,
    // further calls do nothing, so long lists of ad units end at the screen's edge.
    auto write = [&](std::string text, Color c, bool bold = false) {
        if (y < line) return;
        // Lines that would run off the screen lose their end.
        if (p.MeasureText(text, line, bold).x > maxWidth) {
            while (text.size() > 4 && p.MeasureText(text + "...", line, bold).x > maxWidth) text.pop_back();
            text += "...";
        }
        p.Text(text, {x, y}, line, c, Painter::Align::Left, bold);
        y -= line * 1.35f;
    };
    write("Mediation debugger (sandbox)", kTextLight, true);
    write("SDK key: " + (_mediation.MaskedKey().empty() ? std::string("(not set)") : Compact(_mediation.MaskedKey())),
          kTextDim);
    write(std::string("State: ") + (_mediation.IsInitialized()   ? "initialised"
                                    : _mediation.Initializing() ? "initialising"
                                                                : "not initialised"),
          kTextDim);
    write(std::string("Attribution: ") +
              (_attribution.Started() ? "started, app token " + _attribution.MaskedAppToken() +
                                            (_attribution.Environment() == AttributionEnvironment::Production
                                                 ? " (production)"
                                                 : " (sandbox)")
                                      : "not started"),
          kTextDim);
    write("Ad units", kTextLight, true);
    if (_mediation.Interstitials().empty() && _mediation.Banners().empty()) write("  (none)", kTextDim);
    for (const auto& [id, ad] : _mediation.Interstitials())
        write("  interstitial " + id + ": " + StateName(ad.state), kTextDim);
    for (const auto& [id, banner] : _mediation.Banners())
        write("  banner " + id + (banner.shown ? ": shown" : ": created"), kTextDim);
    write("Recent calls", kTextLight, true);
    // Newest first, as many as fit above the test-ad control.
    Rect test = TestAdControl(size);
    // With the button present the list stops one line above it: on 400 by 800 a line is 17.6, so
    // the limit is 97.6.
    float bottom = CanShowTestAd() ? test.max.y + line : line;
    const auto& entries = _log.Entries();
    // write lowers y, which is what ends this loop when the log holds more entries than fit.
    for (auto it = entries.rbegin(); it != entries.rend() && y >= bottom; ++it) write("  " + Describe(*it), kTextDim);
    if (CanShowTestAd()) {
        p.FillRoundedRect(test.min, test.max, (test.max.y - test.min.y) * 0.3f, Color{0.23f, 0.48f, 0.84f, 1});
        p.Text("Show test ad", (test.min + test.max) * 0.5f, (test.max.y - test.min.y) * 0.45f, kTextLight,
               Painter::Align::Center, true);
    }
    DrawCloseControl(p, size);
}

}  // namespace platform
