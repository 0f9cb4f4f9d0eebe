/*
 * Tests the ad sandbox, which stands in for the mediation and attribution SDKs inside the process,
 * together with its settings, its event log and the masking of secrets. The fixture sets up a
 * runtime that saves to a temporary folder and turns handler calls into strings, so a test can
 * compare their order and content. Requests are answered on the frame loop: a test makes its
 * calls, runs frames or seconds, and then looks at the state, the strings or the drawing. The
 * tests near the end do without the runtime and step a sandbox by hand, or open an event log on a
 * prepared folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/ads/AdSandbox.h"
#include "platform/ads/AdSandboxView.h"
#include "platform/ads/Ads.h"
#include "platform/ads/SecretMask.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/Painter.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/OffscreenFrame.h"
#include "platform/ui/EventSystem.h"
#include "support/TempFolder.h"

using namespace platform;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The length matters: the debugger test expects this key to be reported as 41 characters.
const std::string kKey = "Zq3-xT_9vL2mNp8rS4kW7yB1cD6fG0hJ5aE-oU_iR";
const std::string kUnit = "inter-unit";

// Keeps what was drawn, so tests can read the texts and the filled rectangles.
struct RecordingPainter : Painter {
    struct Fill {
        Vec2 min, max;
        Color c;
    };
    std::vector<std::string> texts;
    std::vector<Fill> fills;
    // The same 540 by 960 is used for the control rectangles and the offscreen frame, so positions
    // agree between drawing, pressing and reading pixels.
    int Width() const override { return 540; }
    int Height() const override { return 960; }
    // Plain rectangles are the one shape recorded. The banner test counts them, so rounded shapes
    // and circles do not add to its number.
    void FillRect(Vec2 a, Vec2 b, Color c) override { fills.push_back({a, b, c}); }
    void FillRoundedRect(Vec2, Vec2, float, Color) override {}
    void FillCircle(Vec2, float, Color) override {}
    void FillRing(Vec2, float, float, Color) override {}
    void FillCapsule(Vec2, Vec2, float, Color) override {}
    void Line(Vec2, Vec2, float, Color) override {}
    void FillQuad(const Vec2*, Color) override {}
    void Sprite(const std::string&, Vec2, Vec2, Color, float) override {}
    Vec2 SpriteSize(const std::string&) override { return {}; }
    void Text(const std::string& t, Vec2, float, Color, Align, bool, bool) override { texts.push_back(t); }
    Vec2 MeasureText(const std::string& t, float h, bool) override { return {h * 0.3f * static_cast<float>(t.size()), h}; }
    // Looks inside one drawn text at a time; a phrase split over two Text calls is not found.
    bool AnyTextContains(const std::string& s) const {
        for (auto& t : texts)
            if (t.find(s) != std::string::npos) return true;
        return false;
    }
};

class AdSandboxTest : public ::testing::Test {
protected:
    // Declared before the runtime, so it is destroyed after it and the folder still exists while
    // the runtime and its save store shut down.
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    Runtime runtime;
    AdSandbox* sandbox = nullptr;
    std::vector<std::string> events;  // handler calls, in order

    void SetUp() override {
        // The store is set before the sandbox is first asked for; the log tests then find the
        // sandbox's file in this same folder.
        runtime.SetSaveStore(std::make_unique<SaveStore>(dir));
        runtime.AddSystem(std::make_unique<EventSystem>());
        sandbox = &AdSandbox::Current();
        // Fixed delays give the tests known moments to check around: initialised after 0.5 s, and
        // an ad loaded 1 s after that.
        sandbox->Settings().initDelaySeconds = 0.5f;
        sandbox->Settings().loadDelaySeconds = 1.0f;
        SandboxMediationSdk& m = sandbox->Mediation();
        m.AddSdkInitializedHandler([this](const SdkConfiguration&) { events.push_back("initialised"); });
        // Interstitial entries carry the network name and banner entries do not, so the expected
        // strings of the two differ in form.
        m.AddInterstitialRevenuePaidHandler([this](const std::string& id, const AdInfo& info) {
            events.push_back("revenue " + id + " " + info.adFormat + " " + info.networkName);
        });
        m.AddBannerRevenuePaidHandler([this](const std::string& id, const AdInfo& info) {
            events.push_back("revenue " + id + " " + info.adFormat);
        });
        m.AddInterstitialHiddenHandler([this](const std::string& id, const AdInfo&) { events.push_back("hidden " + id); });
        m.AddInterstitialDisplayFailedHandler([this](const std::string& id, const AdErrorInfo& e, const AdInfo&) {
            events.push_back("failed " + id + ": " + e.message);
        });
    }

    // Leaves the SDK initialised and, under the fixture's settings, one interstitial ready. The
    // load is requested before initialisation has finished, and the 2 seconds cover both delays,
    // 0.5 + 1.0 = 1.5.
    void StartAndLoad() {
        SandboxMediationSdk& m = sandbox->Mediation();
        m.SetSdkKey(kKey);
        m.InitializeSdk();
        m.LoadInterstitial(kUnit);
        runtime.RunSeconds(2.0f, 0.1f);
    }
    // Down and up go into separate frames, so the press and the release are handled one after the
    // other. Each call therefore also moves the ads on by two frames.
    void Press(Vec2 p) {
        runtime.Inputs().Push({InputEvent::Type::PointerDown, p});
        runtime.Frame(1.0f / 60);
        runtime.Inputs().Push({InputEvent::Type::PointerUp, p});
        runtime.Frame(1.0f / 60);
    }
    Vec2 CloseControlCentre() const {
        AdSandbox::Rect r = AdSandbox::CloseControl({540, 960});
        return (r.min + r.max) * 0.5f;
    }
    // Gives an empty string when the log file does not exist, so a test that expects entries fails
    // on its own checks.
    std::string LogFileText() const {
        std::ifstream in(dir / AdEventsLog::kFileName);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(AdSandboxTest, AnswersOnTheFrameLoopAfterItsDelays) {
    SandboxMediationSdk& m = sandbox->Mediation();
    m.SetSdkKey(kKey);
    m.InitializeSdk();
    m.LoadInterstitial(kUnit);
    EXPECT_FALSE(m.IsInitialized());
    // Stops short of the 0.5 s delay; the next 0.2 s bring the total to 0.6 and past it.
    runtime.RunSeconds(0.4f, 0.1f);
    EXPECT_FALSE(m.IsInitialized());
    EXPECT_TRUE(events.empty());
    runtime.RunSeconds(0.2f, 0.1f);
    EXPECT_TRUE(m.IsInitialized());
    EXPECT_EQ(events, std::vector<std::string>{"initialised"});
    // The load delay counts from the initialisation.
    runtime.RunSeconds(0.8f, 0.1f);
    // About 1.4 s have passed since the load call but less than 1 s since initialisation. A delay
    // counted from the call would have ended at 1.0 s, so this check tells the two apart. The last
    // 0.3 s reach 1.7 and pass the real end.
    EXPECT_FALSE(m.IsInterstitialReady(kUnit));
    runtime.RunSeconds(0.3f, 0.1f);
    EXPECT_TRUE(m.IsInterstitialReady(kUnit));
    EXPECT_FALSE(m.IsInterstitialReady("other-unit"));
}

TEST_F(AdSandboxTest, WithoutAKeyTheSdkNeverInitialises) {
    sandbox->Mediation().InitializeSdk();
    runtime.RunSeconds(2.0f, 0.1f);
    EXPECT_FALSE(sandbox->Mediation().IsInitialized());
    // The refusal is still written to the event log, as its newest entry, so a missing key can be
    // noticed there.
    EXPECT_EQ(sandbox->Events().Entries().back()["result"], "refused: no SDK key");
}

TEST_F(AdSandboxTest, ShownInterstitialPaysRevenueAndHidesWhenItsCloseControlIsPressed) {
    StartAndLoad();
    SandboxMediationSdk& m = sandbox->Mediation();
    // Drops the "initialised" entry, so the comparison below sees just what the show causes.
    events.clear();
    m.ShowInterstitial(kUnit);
    EXPECT_TRUE(events.empty()) << "handlers run on the frame loop, not inside the call";
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(events, std::vector<std::string>{"revenue inter-unit INTER Sandbox Network"});
    EXPECT_EQ(m.ShowingAdUnit(), kUnit);
    // Showing uses up the loaded ad; another show needs another load.
    EXPECT_FALSE(m.IsInterstitialReady(kUnit));
    EXPECT_TRUE(sandbox->Modal());

    Press({100, 100});  // anywhere but the close control: the ad stays
    EXPECT_EQ(m.ShowingAdUnit(), kUnit);
    Press(CloseControlCentre());
    EXPECT_EQ(m.ShowingAdUnit(), "");
    EXPECT_EQ(events.back(), "hidden inter-unit");
    EXPECT_FALSE(sandbox->Modal());
}

TEST_F(AdSandboxTest, TheOpenTestAdTakesPressesAwayFromTheUiUnderIt) {
    // A full-screen button under the ad.
    SceneObject& canvasObject = runtime.MainScene().CreateObject("Canvas");
    canvasObject.AddBehaviour<Canvas>();
    canvasObject.AddBehaviour<GraphicRaycaster>();
    SceneObject& buttonObject = runtime.MainScene().CreateObject("Button", &canvasObject);
    RectTransform& rect = RectTransform::Of(buttonObject);
    // Anchors at opposite corners with no size difference stretch the button over the whole
    // canvas, so the close control lies above it as well.
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetSizeDelta({0, 0});
    buttonObject.AddBehaviour<Image>();
    int clicks = 0;
    buttonObject.AddBehaviour<Button>().AddListener([&] { ++clicks; });

    // Proves that the button reacts at this point before an ad covers it; otherwise the unchanged
    // count later would show nothing.
    Press({270, 480});
    EXPECT_EQ(clicks, 1);
    StartAndLoad();
    sandbox->Mediation().ShowInterstitial(kUnit);
    runtime.Frame(1.0f / 60);
    Press({270, 480});
    EXPECT_EQ(clicks, 1);
    // This press also lands over the button, yet the final count of 2 has room for the first and
    // last press alone. The press that closes the ad must not reach the button too.
    Press(CloseControlCentre());
    Press({270, 480});
    EXPECT_EQ(clicks, 2);
}

TEST_F(AdSandboxTest, DisplayFailuresEndTheShowWithoutRevenue) {
    SandboxMediationSdk& m = sandbox->Mediation();
    m.ShowInterstitial(kUnit);  // nothing loaded
    runtime.Frame(1.0f / 60);
    // Stops here if nothing was reported, as the next line reads the first entry.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "failed inter-unit: no interstitial is ready for this ad unit");

    // Now an ad is loaded and the display itself fails, unlike the first case, where there was
    // nothing to show.
    sandbox->Settings().failDisplay = true;
    StartAndLoad();
    events.clear();
    m.ShowInterstitial(kUnit);
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(events, std::vector<std::string>{"failed inter-unit: simulated display failure"});
    EXPECT_EQ(m.ShowingAdUnit(), "");
    EXPECT_FALSE(m.IsInterstitialReady(kUnit)) << "a failed show uses up the loaded ad";
}

TEST_F(AdSandboxTest, BannerIsDrawnAtTheBottomCentreOnItsBackground) {
    StartAndLoad();
    SandboxMediationSdk& m = sandbox->Mediation();
    m.CreateBanner("banner-unit", BannerPosition::BottomCenter);
    m.SetBannerBackgroundColor("banner-unit", {1, 1, 1, 0.8f});
    RecordingPainter before;
    sandbox->Draw(before);
    EXPECT_TRUE(before.fills.empty()) << "a banner that is not shown is not drawn";

    m.ShowBanner("banner-unit");
    runtime.Frame(1.0f / 60);
    EXPECT_EQ(events.back(), "revenue banner-unit BANNER");
    RecordingPainter p;
    sandbox->Draw(p);
    // One rectangle means that the background is filled once, with the colour that was set.
    ASSERT_EQ(p.fills.size(), 1u);
    EXPECT_EQ(p.fills[0].c, (Color{1, 1, 1, 0.8f}));
    EXPECT_FLOAT_EQ(p.fills[0].min.y, 0);
    EXPECT_FLOAT_EQ((p.fills[0].min.x + p.fills[0].max.x) / 2, 270);
    // 540 / 360 = 1.5 and 320 * 1.5 = 480, which centred leaves 30 on each side.
    EXPECT_FLOAT_EQ(p.fills[0].max.x - p.fills[0].min.x, 480);  // 320 of a 360-wide reference
    EXPECT_FALSE(sandbox->Modal()) << "a banner never blocks the game";
}

TEST_F(AdSandboxTest, ItsViewDrawsAboveTheSceneOnARealFrame) {
    OffscreenFrame frame(540, 960);
    ASSERT_TRUE(frame.Valid());
    StartAndLoad();
    SandboxMediationSdk& m = sandbox->Mediation();
    m.CreateBanner("banner-unit", BannerPosition::BottomCenter);
    m.SetBannerBackgroundColor("banner-unit", {0, 0.6f, 1, 1});
    m.ShowBanner("banner-unit");
    runtime.Frame(1.0f / 60);
    frame.Render();
    // The banner spans x from 30 to 510, so 40 is inside it and the 10 used below is outside. The
    // green value is 0.6 * 255 = 153.
    auto px = frame.Pixel(40, 4);  // a corner of the banner, clear of its text
    EXPECT_EQ(px[0], 0);
    EXPECT_NEAR(px[1], 153, 1);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(frame.Pixel(10, 4)[2], 0) << "beside the banner the scene shows";

    m.ShowInterstitial(kUnit);
    runtime.Frame(1.0f / 60);
    frame.Render();
    EXPECT_EQ(frame.Pixel(40, 4), (std::array<unsigned char, 4>{31, 33, 46, 255})) << "the test ad covers the banner";
    Vec2 close = CloseControlCentre();
    // The ad's own ground has a red value of 31, so anything above 200 at this spot must belong to
    // the control.
    EXPECT_GT(frame.Pixel(static_cast<int>(close.x) + 12, static_cast<int>(close.y))[0], 200) << "its close control";
}

TEST_F(AdSandboxTest, DebuggerListsStateAndUnitsWithTheKeyMaskedAndClosesFirst) {
    StartAndLoad();
    SandboxMediationSdk& m = sandbox->Mediation();
    sandbox->Attribution().Start({"abcdef123456", AttributionEnvironment::Production});
    // Both the ad and the debugger are opened, so the single press at the end has to choose
    // between them.
    m.ShowInterstitial(kUnit);
    m.ShowMediationDebugger();
    runtime.Frame(1.0f / 60);

    RecordingPainter p;
    sandbox->Draw(p);
    // The masked key is cut to 12 characters, its first two and ten asterisks, and the full length
    // follows in words.
    EXPECT_TRUE(p.AnyTextContains("SDK key: " + MaskSecret(kKey).substr(0, 12) + "... (41 characters)"));
    EXPECT_TRUE(p.AnyTextContains("State: initialised"));
    EXPECT_TRUE(p.AnyTextContains("started, app token ab********** (production)"));
    EXPECT_TRUE(p.AnyTextContains("interstitial inter-unit: showing"));
    EXPECT_TRUE(p.AnyTextContains("ShowMediationDebugger")) << "recent calls are listed";
    // These are the ten characters right after the two shown, so a mask that reveals too much is
    // caught even if the full key is never drawn.
    EXPECT_FALSE(p.AnyTextContains(kKey.substr(2, 10)));
    EXPECT_FALSE(p.AnyTextContains("cdef1234"));

    // Both are closed at the same place. The debugger takes this press, so the ad needs a second
    // one.
    Press(CloseControlCentre());
    EXPECT_FALSE(m.DebuggerOpen());
    EXPECT_EQ(m.ShowingAdUnit(), kUnit) << "the ad under the debugger stays until its own close";
}

TEST_F(AdSandboxTest, EveryCallIsOneJsonLineInTheSaveFolderWithSecretsMasked) {
    StartAndLoad();
    // Goes through the game's general entry point instead of the sandbox object, which shows that
    // such calls end up in the same log.
    AttributionSdk& a = Ads::Attribution();
    a.Start({"abcdef123456", AttributionEnvironment::Production});
    a.TrackEvent("evt001");
    a.TrackAdRevenue({AttributionSdk::kAdRevenueSourceMediation, 0.5, "USD", "Net", kUnit, "home"});

    std::string text = LogFileText();
    EXPECT_EQ(text.find(kKey), std::string::npos);
    EXPECT_EQ(text.find("abcdef123456"), std::string::npos);
    std::vector<Json> lines;
    std::istringstream in(text);
    // Parsing line by line makes a broken or split entry throw and fail the test.
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    const auto& memory = sandbox->Events().Entries();
    // Sizes must match first, since the loop below indexes both lists together.
    ASSERT_EQ(lines.size(), memory.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], memory[i]);

    // Returns a copy of the first entry for a call, or a null value when there is none. Reading a
    // field of that null gives null again, so a missing call fails the comparison and does not
    // crash.
    auto find = [&](const std::string& call) {
        for (auto& l : lines)
            if (l.value("call", "") == call) return l;
        return Json();
    };
    EXPECT_EQ(find("SetSdkKey")["key"], MaskSecret(kKey));
    EXPECT_EQ(find("Start")["appToken"], "ab**********");
    EXPECT_EQ(find("Start")["environment"], "production");
    EXPECT_EQ(find("TrackEvent")["eventToken"], "evt001");
    Json revenue = find("TrackAdRevenue");
    EXPECT_EQ(revenue["currency"], "USD");
    EXPECT_EQ(revenue["revenue"], 0.5);
    EXPECT_EQ(revenue["adUnit"], kUnit);
    EXPECT_EQ(revenue["placement"], "home");
}

TEST_F(AdSandboxTest, AttributionDropsEverythingUntilStartedWithAToken) {
    SandboxAttributionSdk& a = sandbox->Attribution();
    // An empty token does not count as a start, so the event after it is dropped but still logged.
    a.Start({"", AttributionEnvironment::Production});
    a.TrackEvent("evt001");
    EXPECT_FALSE(a.Started());
    EXPECT_EQ(a.EventsTracked(), 0);
    EXPECT_EQ(sandbox->Events().Entries().back()["result"], "dropped: not started");
    a.Start({"abcdef123456", AttributionEnvironment::Production});
    a.TrackEvent("evt001");
    // The count is 1 and not 2: an event dropped earlier is not sent later, once the start has
    // succeeded.
    EXPECT_EQ(a.EventsTracked(), 1);
}

TEST_F(AdSandboxTest, AutoCloseHidesTheTestAdByItselfInRealTime) {
    sandbox->Settings().autoCloseSeconds = 1.0f;
    StartAndLoad();
    runtime.SetTimeScale(0);  // ads run on real time, a paused game does not hold them
    sandbox->Mediation().ShowInterstitial(kUnit);
    // 0.9 s is just short of the 1 s limit, and the 0.2 s after it bring the total to 1.1.
    runtime.RunSeconds(0.9f, 0.1f);
    EXPECT_EQ(sandbox->Mediation().ShowingAdUnit(), kUnit);
    runtime.RunSeconds(0.2f, 0.1f);
    EXPECT_EQ(sandbox->Mediation().ShowingAdUnit(), "");
    EXPECT_EQ(events.back(), "hidden inter-unit");
}

// Loads answer with an ad for exactly the share fillRate of them, spread evenly; the rest end in
// "no fill" and are not ready.
TEST_F(AdSandboxTest, FillRateDecidesWhichLoadsGetAnAd) {
    // The patterns follow a running total of the rate, with an ad on each load that brings it to a
    // new whole number. At 0.5 the totals are 0.5, 1, 1.5 and 2, so loads two and four get one; at
    // a third it is loads three and six.
    struct Case {
        float rate;
        const char* fills;  // of six loads in a row
    } cases[] = {{1, "111111"}, {0, "000000"}, {0.5f, "010101"}, {1.0f / 3, "001001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // A new sandbox for each rate, so that loads made under one rate do not shift the pattern
        // of the next.
        AdSandbox local({});  // entries in memory only
        local.Settings().fillRate = c.rate;
        SandboxMediationSdk& m = local.Mediation();
        m.SetSdkKey(kKey);
        m.InitializeSdk();
        // Time is advanced by hand because no runtime drives this sandbox.
        m.Step(1.0f);
        ASSERT_TRUE(m.IsInitialized());
        std::string got;
        for (int i = 0; i < 6; ++i) {
            m.LoadInterstitial(kUnit);
            // Long enough for each load to be answered before the next is requested.
            m.Step(1.1f);
            got += m.IsInterstitialReady(kUnit) ? '1' : '0';
            if (!m.IsInterstitialReady(kUnit)) {
                // Not being ready could also mean still loading; the state shows that the load has
                // ended without an ad.
                EXPECT_EQ(m.Interstitials().at(kUnit).state, SandboxMediationSdk::InterstitialState::NoFill);
            }
        }
        EXPECT_EQ(got, c.fills);
        if (c.rate == 0) {
            EXPECT_EQ(local.Events().Entries().back().value("error", ""), "no fill");
        }
    }
}

// The sandbox's answers come from its data file; a field that does not fit names the file and
// the field and keeps its default, the others still apply.
TEST(AdSandboxSettingsTest, ReadsTheDataFileAndNamesWhatDoesNotFit) {
    // After the first row, each one spoils or adds a single field, so exactly one warning is
    // expected and the other fields must still be read.
    struct Case {
        const char* json;
        const char* warning;  // "" when the file fits
    } cases[] = {
        {R"({"initDelaySeconds": 2, "fillRate": 0.25, "failDisplay": true, "networkName": "N"})", ""},
        {R"({"initDelaySeconds": -1, "fillRate": 0.25, "failDisplay": true, "networkName": "N"})", "field \"initDelaySeconds\" must be"},
        {R"({"initDelaySeconds": 2, "fillRate": 3, "failDisplay": true, "networkName": "N"})", "field \"fillRate\" must be"},
        {R"({"initDelaySeconds": 2, "fillRate": 0.25, "failDisplay": "yes", "networkName": "N"})", "field \"failDisplay\" must be"},
        {R"({"initDelaySeconds": 2, "fillRate": 0.25, "failDisplay": true, "networkName": "N", "fill": 1})", "unknown field \"fill\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        LogCapture log;
        AdSandboxSettings s;
        s.Read(Json::parse(c.json), "AdSandbox.json");
        const bool fits = std::string(c.warning).empty();
        EXPECT_EQ(log.Lines().size(), fits ? 0u : 1u);
        if (!fits) {
            EXPECT_TRUE(log.Has(LogLevel::Warning, std::string("AdSandbox.json: ") + c.warning));
        }
        // The expected value is worked out from the row's own text: "-1" marks the refused delay,
        // which leaves the default 0.5, and ": 3" below marks the refused rate, which leaves 1. A
        // new row that contains these pieces elsewhere would change what is expected.
        EXPECT_FLOAT_EQ(s.initDelaySeconds, std::string(c.json).find("-1") != std::string::npos ? 0.5f : 2.0f);
        EXPECT_FLOAT_EQ(s.fillRate, std::string(c.json).find(": 3") != std::string::npos ? 1.0f : 0.25f);
        // True in each row but the one with "yes", where the refused text leaves the default
        // false.
        EXPECT_EQ(s.failDisplay, std::string(c.json).find("\"yes\"") == std::string::npos);
        EXPECT_EQ(s.networkName, "N");
    }
    // The shipped file fits, and a sandbox takes it when it is made.
    LogCapture log;
    // No warning may come from the data file the game is delivered with, so a mistake in that file
    // fails here.
    AdSandboxSettings shipped;
    shipped.Load();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(shipped.DevelopmentAdUnitId(AdFormat::Banner), "") << "only a run that asks gets ad units";
    shipped.useDevelopmentAdUnits = true;
    EXPECT_FALSE(shipped.DevelopmentAdUnitId(AdFormat::Banner).empty());
}

// With development ad units the debugger offers a test ad; it shows through the usual path and
// closes at its close control.
TEST_F(AdSandboxTest, DebuggerShowsATestAdOfTheDevelopmentInterstitialUnit) {
    StartAndLoad();
    SandboxMediationSdk& m = sandbox->Mediation();
    const AdSandbox::Rect control = AdSandbox::TestAdControl({540, 960});
    const Vec2 centre = (control.min + control.max) * 0.5f;
    m.ShowMediationDebugger();
    runtime.Frame(1.0f / 60);
    EXPECT_FALSE(sandbox->CanShowTestAd()) << "no development ad units in this run";
    // Pressing where the control would be must do nothing while it is not offered.
    Press(centre);
    EXPECT_EQ(m.ShowingAdUnit(), "");

    // Switched on while the debugger is still open, so the control has to appear at the next
    // drawing without reopening it.
    sandbox->Settings().useDevelopmentAdUnits = true;
    RecordingPainter p;
    sandbox->Draw(p);
    EXPECT_TRUE(p.AnyTextContains("Show test ad"));
    Press(centre);
    // The test never loads this unit itself, and a press runs just two short frames. The ad must
    // therefore be showing well before the fixture's load delay of 1 s could pass.
    const std::string unit = sandbox->Settings().interstitialAdUnitId;
    EXPECT_FALSE(m.DebuggerOpen());
    EXPECT_EQ(m.ShowingAdUnit(), unit);
    EXPECT_EQ(events.back(), "revenue " + unit + " INTER Sandbox Network");
    Press(CloseControlCentre());
    EXPECT_EQ(m.ShowingAdUnit(), "");
    EXPECT_EQ(events.back(), "hidden " + unit);
}

TEST(AdEventsLogTest, AnUnwritableFolderKeepsEntriesInMemoryAndSaysWhere) {
    testsupport::TempFolder temp;
    // A regular file takes the place of the folder, so no log file can be created beneath it.
    fs::path file = temp / "notafolder";
    std::ofstream(file) << "x";
    LogCapture log;
    AdEventsLog events(file);
    events.Append({{"sdk", "mediation"}, {"call", "InitializeSdk"}});
    // The warning must carry the whole path and come once.
    EXPECT_EQ(log.Count(LogLevel::Warning, (file / AdEventsLog::kFileName).string()), 1);
    ASSERT_EQ(events.Entries().size(), 1u);
    EXPECT_EQ(events.Entries()[0]["call"], "InitializeSdk");
}

TEST(AdEventsLogTest, ALinkPlantedAsTheLogIsNotFollowed) {
    testsupport::TempFolder temp;
    const fs::path dir = temp.Path();
    const fs::path target = dir / "elsewhere.txt";
    fs::create_directories(dir / "saves");
    std::ofstream(target) << "untouched";
    fs::create_symlink(target, dir / "saves" / AdEventsLog::kFileName);
    LogCapture log;
    {
        // The inner scope closes the log before the target is read, so anything it still held back
        // would have been written by then.
        AdEventsLog events(dir / "saves");
        events.Append({{"sdk", "mediation"}, {"call", "InitializeSdk"}});
        // The entry stays available in memory although the file was refused.
        EXPECT_EQ(events.Entries().size(), 1u);
    }
    EXPECT_TRUE(log.Has(LogLevel::Warning, "cannot open"));
    std::ifstream in(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "untouched");
}

// A hard link under the log's name is not appended to: the other file stays as it was and the log
// goes on in a file of its own.
TEST(AdEventsLogTest, AHardLinkPlantedAsTheLogIsNotWrittenThrough) {
    testsupport::TempFolder temp;
    const fs::path dir = temp.Path();
    const fs::path victim = dir / "victim.txt";
    fs::create_directories(dir / "saves");
    std::ofstream(victim) << "untouched\n";
    // Both names now refer to the same file data, so appending under the log's name would change
    // the other file as well.
    fs::create_hard_link(victim, dir / "saves" / AdEventsLog::kFileName);
    LogCapture log;
    {
        AdEventsLog events(dir / "saves");
        events.Append({{"sdk", "mediation"}, {"call", "InitializeSdk"}});
    }
    EXPECT_TRUE(log.Has(LogLevel::Warning, "hard link"));
    std::ifstream in(victim);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "untouched\n");
    // Back to one name: the log's name no longer refers to this file, which has kept its content.
    EXPECT_EQ(fs::hard_link_count(victim), 1u);
    std::ifstream own(dir / "saves" / AdEventsLog::kFileName);
    // Compared byte for byte: the frame number comes first, then the fields in the order they were
    // given, and one line break ends the entry.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(own)), {}), "{\"frame\":0,\"sdk\":\"mediation\",\"call\":\"InitializeSdk\"}\n");
}

// The file never grows without bound: past its bound, at opening or while appending, it keeps
// its newest whole lines, about half the bound, in their order.
TEST(AdEventsLogTest, TheFileIsTrimmedToItsNewestLinesOnceItPassesItsBound) {
    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    constexpr std::uintmax_t kBound = 4096;
    // Reads the file afresh on each call. A line cut in half by trimming would fail to parse.
    auto lines = [&] {
        std::vector<Json> out;
        std::ifstream in(dir / AdEventsLog::kFileName);
        for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
        return out;
    };
    {
        // A file left by an earlier, longer run.
        std::ofstream old(dir / AdEventsLog::kFileName);
        // These lines are 20 to 22 bytes long and come to 8690 in all, about twice the bound.
        for (int i = 0; i < 400; ++i) old << Json{{"frame", 0}, {"old", i}}.dump() << '\n';
    }
    ASSERT_GT(fs::file_size(dir / AdEventsLog::kFileName), kBound);
    {
        AdEventsLog events(dir, kBound);
        // Opening alone trims the file, before anything is appended.
        EXPECT_LE(fs::file_size(dir / AdEventsLog::kFileName), kBound / 2);
        std::vector<Json> kept = lines();
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.back()["old"], 399);
        for (int i = 0; i < 1000; ++i) {
            events.Append({{"sdk", "mediation"}, {"n", i}});
            // Checked after each append, so the file may not pass its bound even for the length of
            // one call.
            ASSERT_LE(fs::file_size(dir / AdEventsLog::kFileName), kBound);
        }
    }
    std::vector<Json> kept = lines();
    // A line takes at most 38 bytes here, so half the bound holds about 53 of them. More than 20
    // shows that trimming does not empty the file.
    ASSERT_GT(kept.size(), 20u);
    // Numbers rising by exactly one show that no line was lost or moved between trims. The old
    // lines have no "n", so one left over would fail here as well.
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i]["n"].get<int>(), kept[i - 1]["n"].get<int>() + 1);
    EXPECT_EQ(kept.back()["n"], 999);
}

// The result keeps the length of the input. Up to seven characters are hidden completely; from
// eight on, the first two stay readable.
TEST(SecretMaskTest, ShowsOnlyTheFirstTwoCharactersOfLongValues) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {"abc", "***"}, {"abcdefg", "*******"}, {"abcdefgh", "ab******"}, {"abcdef123456", "ab**********"}};
    for (auto& [in, out] : cases) EXPECT_EQ(MaskSecret(in), out) << in;
}

}  // namespace
