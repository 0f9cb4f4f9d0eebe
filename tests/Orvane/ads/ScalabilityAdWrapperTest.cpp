/*
 * Runs the ad wrapper against a sandbox that records mediation and attribution calls and events,
 * then checks what was sent and in which order. The registry of key sets is emptied before the
 * runtime is built, so a test registers its keys first, makes a wrapper second and runs frames
 * last. Sandbox delays keep the start of an SDK apart from its readiness, which lets tests look at
 * the time in between. The event log goes on across all wrappers of one test, so tests that loop
 * compare against a count or position taken beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Orvane/ads/AdKeys.h"
#include "Orvane/ads/HiddenCommand.h"
#include "Orvane/ads/ScalabilityAdWrapper.h"
#include "platform/ads/AdSandbox.h"
#include "platform/ads/SecretMask.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/save/SaveStore.h"
#include "support/FieldSetter.h"
#include "support/TempFolder.h"

using Orvane::AdKeys;
using Orvane::HiddenCommand;
using Orvane::ScalabilityAdWrapper;
using namespace platform;
namespace fs = std::filesystem;

namespace {

const std::string kSdkKey(86, 'K');

// Every key is set and no two values are alike, so a logged value shows which getter supplied it.
struct FullKeys : AdKeys {
    Value MediationSdkKey() const override { return kSdkKey; }
    Value MediationInterstitialAdUnitId() const override { return "inter-unit"; }
    Value MediationRewardedAdUnitId() const override { return "rewarded-unit"; }
    Value MediationBannerAdUnitId() const override { return "banner-unit"; }
    Value AttributionAppToken() const override { return "apptoken1234"; }
    Value AttributionEngagementEventToken() const override { return "evt-engage"; }
    Value AttributionLevelStartEventToken() const override { return "evt-start"; }
    Value AttributionLevelEndEventToken() const override { return "evt-end"; }
    Value AttributionLevelLoopEventToken() const override { return "evt-loop"; }
    Value AttributionSessionStartEventToken() const override { return "evt-session"; }
};
// A build that has an attribution token but no mediation key, and empty event tokens.
struct NoMediationKey : AdKeys {
    // Empty here, while the getters this struct does not override stay absent, so both forms of an
    // unset key are covered.
    Value MediationSdkKey() const override { return ""; }
    Value MediationBannerAdUnitId() const override { return "banner-unit"; }
    Value AttributionAppToken() const override { return "apptoken1234"; }
    Value AttributionSessionStartEventToken() const override { return ""; }
};

constexpr const char* kNoKeyError = "no mediation SDK key is set";

class ScalabilityAdWrapperTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    // Initialised before the runtime because members are built in declaration order, so the
    // runtime never sees the build's own key sets.
    std::vector<SubclassRegistry<AdKeys>::Entry> savedKeys = SubclassRegistry<AdKeys>::Swap({});
    Runtime runtime;
    AdSandbox* sandbox = nullptr;
    HiddenCommand* gesture = nullptr;

    void SetUp() override {
        runtime.SetSaveStore(std::make_unique<SaveStore>(dir));
        runtime.Inputs().SetScreenSize(540, 960);
        sandbox = &AdSandbox::Current();
        // With a first frame of 0.02 seconds, a delay of 0.1 leaves the SDK started but not yet
        // initialised, a state several tests depend on.
        sandbox->Settings().initDelaySeconds = 0.1f;
        sandbox->Settings().loadDelaySeconds = 0.2f;
    }
    void TearDown() override {
        SubclassRegistry<AdKeys>::Swap(savedKeys);
    }

    template <class Keys>
    void UseKeys() {
        // The first registered set wins, so a test that changes keys between cases has to empty
        // the registry first.
        SubclassRegistry<AdKeys>::Add<Keys>("test keys");
    }
    // Builds the wrapper with its gesture as a child object. Everything stays inactive until the
    // reference and the settings are in place, and the wrapper's own start waits for a later frame
    // or for the first call that needs it.
    ScalabilityAdWrapper& MakeWrapper(bool showInterstitial = false, float interval = 30) {
        SceneObject& o = runtime.MainScene().CreateObject("ScalabilityAdWrapper");
        o.SetActive(false);
        SceneObject& g = runtime.MainScene().CreateObject("HiddenCommand", &o);
        // TapCode uses the gesture made last, so after a scene reload a new wrapper is needed
        // before tapping again.
        gesture = &g.AddBehaviour<HiddenCommand>();
        EXPECT_TRUE(testsupport::FieldSetter().String("password", "13").Apply(*gesture).empty());
        auto& w = o.AddBehaviour<ScalabilityAdWrapper>();
        EXPECT_TRUE(testsupport::FieldSetter()
                        .Ref("hiddenCommand", gesture)
                        .Bool("showInterstitial", showInterstitial)
                        .Float("engagementEventInterval", interval)
                        .Apply(w)
                        .empty());
        o.SetActive(true);
        return w;
    }
    // "sdk.call" or "sdk.event" for every entry of the events log, with the event token of
    // attribution events.
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& e : sandbox->Events().Entries()) {
            std::string s = e["sdk"].get<std::string>() + "." +
                            (e.contains("call") ? e["call"] : e["event"]).get<std::string>();
            // An engagement event, for example, becomes "attribution.TrackEvent evt-engage", so
            // events with different tokens can be counted apart.
            if (e.contains("eventToken")) s.append(" ").append(e["eventToken"].get<std::string>());
            out.push_back(s);
        }
        return out;
    }
    // Counts over the whole log, including what earlier wrappers in the same test have sent.
    int CountCalls(const std::string& call) const {
        auto c = Calls();
        return static_cast<int>(std::count(c.begin(), c.end(), call));
    }
    // Searches from the newest entry backwards. Entries that carry no "call" field read as an
    // empty string and are passed over; if nothing matches, the result is a null JSON value.
    nlohmann::ordered_json Last(const std::string& call) const {
        const auto& all = sandbox->Events().Entries();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->value("call", std::string()) == call) return *it;
        return {};
    }
    void TapCode(const std::string& digits) {
        for (char d : digits) {
            // The cells are 180 by 320 pixels, a third of the 540 by 960 screen set in SetUp.
            // Digit 3 gives column 2 and row 0, so the tap lands at (450, 160).
            int column = (d - '1') % 3, row = (d - '1') / 3;
            std::vector<RaycastResult> hits;
            PointerEventData e;
            e.position = {(static_cast<float>(column) + 0.5f) * 180, (static_cast<float>(row) + 0.5f) * 320};
            e.eligibleForClick = true;
            gesture->Raycast(e, hits);
            e.eligibleForClick = false;
            gesture->Raycast(e, hits);
        }
    }
    // Half a second covers the 0.1 of initialisation and the 0.2 of loading even when one follows
    // the other.
    void RunUntilInterstitialReady() { runtime.RunSeconds(0.5f, 0.05f); }
};

TEST_F(ScalabilityAdWrapperTest, StartsBothSdksInOrderOnItsFirstFrameThenShowsTheBannerOnce) {
    UseKeys<FullKeys>();
    ScalabilityAdWrapper& w = MakeWrapper(true);
    EXPECT_FALSE(w.StartCalled());
    runtime.Frame(0.02f);
    EXPECT_TRUE(w.StartCalled());
    // The order matters as much as the set of calls. Listeners for initialisation and revenue are
    // in place before InitializeSdk, and those for a hidden or failed interstitial before the
    // first load, so no callback can come ahead of its listener. Attribution starts after
    // mediation, and the session event needs it started.
    const std::vector<std::string> start = {
        "mediation.SubscribeSdkInitialized",   "mediation.SubscribeInterstitialRevenuePaid",
        "mediation.SubscribeRewardedRevenuePaid", "mediation.SubscribeBannerRevenuePaid",
        "mediation.SetSdkKey",                 "mediation.InitializeSdk",
        "mediation.SubscribeInterstitialHidden", "mediation.SubscribeInterstitialDisplayFailed",
        "mediation.LoadInterstitial",          "attribution.Start",
        "attribution.TrackEvent evt-session"};
    EXPECT_EQ(Calls(), start);
    // The log holds secrets in masked form, so the expected value is masked the same way.
    EXPECT_EQ(Last("SetSdkKey")["key"], MaskSecret(kSdkKey));
    EXPECT_EQ(Last("LoadInterstitial")["adUnitId"], "inter-unit");
    EXPECT_EQ(Last("Start")["appToken"], MaskSecret("apptoken1234"));
    EXPECT_EQ(Last("Start")["environment"], "production");
    // Only 0.02 of the 0.1 seconds of initialisation have passed.
    EXPECT_FALSE(w.MediationSdkInitComplete());
    EXPECT_FALSE(w.BannerInitComplete());

    runtime.RunSeconds(0.5f, 0.02f);
    EXPECT_TRUE(w.MediationSdkInitComplete());
    EXPECT_TRUE(w.BannerInitComplete());
    std::vector<std::string> calls = Calls();
    // A name that is missing gives calls.size(), and then the comparisons below fail instead of
    // passing by accident.
    auto at = [&](const std::string& c) { return std::find(calls.begin(), calls.end(), c) - calls.begin(); };
    EXPECT_LT(at("mediation.SdkInitialized"), at("mediation.CreateBanner"));
    EXPECT_EQ(at("mediation.CreateBanner") + 1, at("mediation.SetBannerBackgroundColor"));
    EXPECT_EQ(at("mediation.SetBannerBackgroundColor") + 1, at("mediation.ShowBanner"));
    EXPECT_EQ(Last("CreateBanner")["position"], "bottom_center");
    // The f in 0.8f is needed: JSON numbers are doubles, and a float 0.8 widened to double is not
    // equal to the double 0.8.
    EXPECT_EQ(Last("SetBannerBackgroundColor")["color"], nlohmann::ordered_json::array({1, 1, 1, 0.8f}));
    EXPECT_EQ(CountCalls("mediation.CreateBanner"), 1);

    // The banner's paid impression is reported to attribution in US dollars.
    nlohmann::ordered_json revenue = Last("TrackAdRevenue");
    ASSERT_FALSE(revenue.is_null());
    EXPECT_EQ(revenue["source"], AttributionSdk::kAdRevenueSourceMediation);
    EXPECT_EQ(revenue["currency"], "USD");
    EXPECT_EQ(revenue["revenue"], sandbox->Settings().revenuePerImpression);
    EXPECT_EQ(revenue["network"], sandbox->Settings().networkName);
    EXPECT_EQ(revenue["adUnit"], "banner-unit");
    EXPECT_EQ(revenue["placement"], sandbox->Settings().placement);
}

TEST_F(ScalabilityAdWrapperTest, WithoutAMediationKeySkipsMediationButStartsAttributionAndArmsTheCode) {
    struct Case {
        const char* name;
        bool registerKeys;
        // The expected masked token: the twelve characters of apptoken1234 become the first two
        // and ten asterisks, and an absent token is logged as an empty string.
        const char* appToken;
    };
    for (const Case c : {Case{"empty key", true, "ap**********"}, Case{"no key set at all", false, ""}}) {
        SCOPED_TRACE(c.name);
        if (c.registerKeys) UseKeys<NoMediationKey>();
        LogCapture log;
        // Marks where this case begins in the log, which still holds the calls of the case before
        // it.
        size_t from = Calls().size();
        ScalabilityAdWrapper& w = MakeWrapper();
        runtime.RunSeconds(1.0f, 0.05f);
        EXPECT_EQ(log.Count(LogLevel::Error, kNoKeyError), 1);
        EXPECT_EQ(log.Has(LogLevel::Error, "AdKeys の派生クラスが見当たりません。"), !c.registerKeys);
        // True although mediation was skipped, so the flag says that the wait for initialisation
        // is over, not that the SDK is running.
        EXPECT_TRUE(w.MediationSdkInitComplete());
        std::vector<std::string> calls = Calls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(from), calls.end()),
                  std::vector<std::string>{"attribution.Start"})
            << "no mediation calls, and no events with empty tokens";
        EXPECT_EQ(Last("Start")["appToken"], c.appToken);

        // The code asks the mediation SDK, which never started, for its debugger.
        TapCode("13");
        EXPECT_EQ(Calls().back(), "mediation.ShowMediationDebugger");
        // Leaves the registry empty, which is what the second case needs: its key set is then the
        // plain base class, and the missing-subclass error appears.
        SubclassRegistry<AdKeys>::Swap({});
        runtime.ReloadMainScene("Main");
    }
}

TEST_F(ScalabilityAdWrapperTest, TheTapCodeOpensTheDebuggerOnlyOnceTheSdkIsReady) {
    UseKeys<FullKeys>();
    MakeWrapper();
    runtime.Frame(0.02f);
    // The SDK is still initialising here, so a correctly entered code must have no effect; the
    // same code is entered again once the delay has passed.
    TapCode("13");
    EXPECT_EQ(CountCalls("mediation.ShowMediationDebugger"), 0);
    runtime.RunSeconds(0.5f, 0.05f);
    TapCode("13");
    EXPECT_EQ(CountCalls("mediation.ShowMediationDebugger"), 1);
    EXPECT_TRUE(sandbox->Mediation().DebuggerOpen());
}

TEST_F(ScalabilityAdWrapperTest, EngagementEventsFollowGameTimeAndCarryTheExcessOver) {
    UseKeys<FullKeys>();
    struct Case {
        const char* name;
        float timeScale;
        std::vector<float> frames;
        std::vector<int> eventsAfter;  // engagement events so far, after each frame
        float timeLeft;
    };
    // In the first case 29.5 seconds send nothing and the last half second reaches 30 exactly,
    // which is enough. In the second, the frame of 70 sends one event, not two, and leaves 40; the
    // next frame makes that 41, sends another and leaves 11. A time scale of 0 adds no time
    // however long the frames are.
    const std::vector<Case> cases = {
        {"reaches 30 exactly", 1, {10, 10, 9.5f, 0.5f}, {0, 0, 0, 1}, 0},
        {"long frame sends one and keeps 40", 1, {70, 1}, {1, 2}, 11},
        {"paused game", 0, {100, 100}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runtime.SetTimeScale(c.timeScale);
        ScalabilityAdWrapper& w = MakeWrapper();
        // Engagement events of the earlier cases are still in the log and are subtracted below.
        int before = CountCalls("attribution.TrackEvent evt-engage");
        for (size_t i = 0; i < c.frames.size(); ++i) {
            runtime.Frame(c.frames[i]);
            EXPECT_EQ(CountCalls("attribution.TrackEvent evt-engage") - before, c.eventsAfter[i]) << "frame " << i;
        }
        EXPECT_FLOAT_EQ(w.Time(), c.timeLeft);
        runtime.ReloadMainScene("Main");
        runtime.Frame(0);
    }
}

TEST_F(ScalabilityAdWrapperTest, LevelEventsRunTheStartFirstAndSendEndBeforeLoop) {
    UseKeys<FullKeys>();
    ScalabilityAdWrapper& w = MakeWrapper();
    // No frame has run yet, so this call itself has to run the start sequence; otherwise the level
    // event would go out before attribution has started.
    w.OnLevelStart();
    // The argument true adds the loop event after the end event; the call without it sends the end
    // event alone.
    w.OnLevelEnd(true);
    w.OnLevelEnd();
    // These frames would show a second start if there were one. They add up to 0.06 seconds, short
    // of the 0.1 of initialisation, so no banner revenue gets into the list.
    runtime.Run(3, 0.02f);
    std::vector<std::string> attribution;
    // Keeps the entries that begin with "attribution."; rfind with position 0 tests only the start
    // of the string.
    for (const std::string& c : Calls())
        if (c.rfind("attribution.", 0) == 0) attribution.push_back(c);
    EXPECT_EQ(attribution, (std::vector<std::string>{"attribution.Start", "attribution.TrackEvent evt-session",
                                                     "attribution.TrackEvent evt-start", "attribution.TrackEvent evt-end",
                                                     "attribution.TrackEvent evt-loop",
                                                     "attribution.TrackEvent evt-end"}));
    EXPECT_EQ(CountCalls("mediation.InitializeSdk"), 1) << "the start sequence runs once";
}

TEST_F(ScalabilityAdWrapperTest, InterstitialRoutineWithoutTheFlagReportsItsErrorToTheRunner) {
    UseKeys<FullKeys>();
    ScalabilityAdWrapper& w = MakeWrapper(false);
    LogCapture log;
    // The routine runs at once up to its first wait, so its error and its end can be checked
    // without a frame in between.
    RoutineHandle h = w.StartRoutine(w.CoShowInterstitial());
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(log.Has(LogLevel::Error, "ScalabiliryAdWrapper.CoShowInterstitial: enable 'showInterstitial' flag."));
    EXPECT_TRUE(w.StartCalled()) << "the routine starts the wrapper first";
    runtime.Run(3, 0.02f);  // the game goes on
    EXPECT_EQ(CountCalls("mediation.ShowInterstitial"), 0);
}

TEST_F(ScalabilityAdWrapperTest, InterstitialRoutineEndsAtOnceWhenNoAdIsReady) {
    UseKeys<FullKeys>();
    ScalabilityAdWrapper& w = MakeWrapper(true);
    // No frame has passed, so the routine starts the wrapper itself and asks for the interstitial
    // while its 0.2 second load is still pending. It has to end here, since waiting would hold up
    // the caller for an ad that may not come.
    RoutineHandle h = w.StartRoutine(w.CoShowInterstitial());
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(CountCalls("mediation.ShowInterstitial"), 0);
    EXPECT_FALSE(w.PlayingInterstitial());
}

TEST_F(ScalabilityAdWrapperTest, InterstitialRoutineWaitsUntilTheAdIsHiddenOrFailsThenLoadsTheNext) {
    UseKeys<FullKeys>();
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "display fails" : "hidden");
        // Set before the ad is shown, since it decides how the sandbox answers ShowInterstitial.
        sandbox->Settings().failDisplay = fail;
        ScalabilityAdWrapper& w = MakeWrapper(true);
        RunUntilInterstitialReady();
        ASSERT_TRUE(sandbox->Mediation().IsInterstitialReady("inter-unit"));
        // Taken after the first load, so the check at the end sees only the load that follows the
        // showing.
        int loads = CountCalls("mediation.LoadInterstitial");
        RoutineHandle h = w.StartRoutine(w.CoShowInterstitial());
        EXPECT_TRUE(w.PlayingInterstitial());
        EXPECT_EQ(Last("ShowInterstitial")["adUnitId"], "inter-unit");
        // A failed display ends the routine within these frames on its own, whereas a displayed ad
        // keeps it waiting until CloseInterstitial below.
        runtime.Run(5, 0.02f);
        if (!fail) {
            EXPECT_TRUE(h.Running()) << "the ad is still on screen";
            // The banner reports revenue as well, so the ad unit is what shows that the newest
            // entry belongs to the interstitial.
            EXPECT_EQ(Last("TrackAdRevenue")["adUnit"], "inter-unit");
            EXPECT_EQ(Last("TrackAdRevenue")["currency"], "USD");
            sandbox->Mediation().CloseInterstitial();
            runtime.Run(2, 0.02f);
        }
        EXPECT_FALSE(h.Running());
        EXPECT_FALSE(w.PlayingInterstitial());
        // Exactly one more: the hidden and the failed outcome each lead to a single new load.
        EXPECT_EQ(CountCalls("mediation.LoadInterstitial"), loads + 1) << "the next ad is loaded";
        runtime.ReloadMainScene("Main");
        runtime.Frame(0.02f);
    }
}

}  // namespace
