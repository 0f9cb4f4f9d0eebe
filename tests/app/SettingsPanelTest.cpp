// The sound settings of the shipped game scene, played with a finger: pointer events only, the
// real scene, its save folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Orvane/sound/SoundManager.h"
#include "app/GameAudio.h"
#include "app/GameHaptics.h"
#include "app/SettingsPanel.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/EventBus.h"
#include "platform/core/Time.h"
#include "platform/input/Device.h"
#include "game/GameEvents.h"
#include "game/field/Ball.h"
#include "support/GameSceneStart.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using platform::InputEvent;
using platform::Vec2;

namespace {

// Sixty frames make one second of play, so the frame counts below read as times: 30 is half a
// second, 120 is two seconds.
constexpr float kFrame = 1.0f / 60.0f;
// Screen pixels from the bottom-left at 540 x 960.
constexpr Vec2 kSettingsButton{502, 848}, kMusicSwitch{380, 635}, kEffectsSwitch{380, 560}, kVibrationSwitch{380, 485};
// The three slider points share one height, so a drag between them is purely horizontal.
constexpr Vec2 kSliderRight{430, 356}, kSliderLeft{60, 356}, kSliderMiddle{270, 356}, kDone{270, 250};

// Each test gets a fresh fixture and so an empty save folder. Games started one after another
// inside a test share that folder, which is how a restart is played.
class SettingsPanelTest : public ::testing::Test {
protected:
    // Declared before dir, whose initializer uses it; members are built in this order.
    testsupport::TempFolder temp;
    fs::path dir = temp / "saves";

    // One run of the game scene on the test's save folder.
    struct Game {
        // The three pointers below lead into the scene run by this runtime and own nothing, so
        // they must not be used after the Game ends.
        platform::Runtime runtime;
        platform::SceneObject* root = nullptr;
        app::SettingsPanel* panel = nullptr;
        app::GameAudio* audio = nullptr;

        // A failed start leaves panel and audio null and runs no frames. A constructor cannot use
        // ASSERT, so the tests assert the pointers they need before going on.
        explicit Game(const fs::path& saves) {
            std::string error;
            root = testsupport::StartGameScene(runtime, saves, error);
            EXPECT_TRUE(root) << error;
            if (!root) return;
            panel = root->GetBehaviourInChildren<app::SettingsPanel>();
            audio = root->GetBehaviourInChildren<app::GameAudio>();
            Frames(30);
        }
        // Lets pending saves finish before the runtime goes, so the next Game on the same folder
        // reads complete files.
        ~Game() { runtime.Store()->WaitIdle(); }
        void Frames(int n) {
            for (int i = 0; i < n; ++i) runtime.Frame(kFrame);
        }
        void Push(InputEvent::Type type, Vec2 at) { runtime.Inputs().Push({type, at}); }
        // Press and release are pushed with frames between them, so the scene sees the finger down
        // before it lifts, and has handled the release when this returns.
        void Tap(Vec2 at) {
            Push(InputEvent::Type::PointerDown, at);
            Frames(2);
            Push(InputEvent::Type::PointerUp, at);
            Frames(2);
        }
        // Moves in eight equal steps, one frame each. From x 430 to 60 a step is -46.25: the first
        // move lands on 383.75 and the eighth exactly on 60, where the finger lifts.
        void Drag(Vec2 from, Vec2 to) {
            Push(InputEvent::Type::PointerDown, from);
            Frames(1);
            for (int i = 1; i <= 8; ++i) {
                Push(InputEvent::Type::PointerMove, from + (to - from) * (static_cast<float>(i) / 8));
                Frames(1);
            }
            Push(InputEvent::Type::PointerUp, to);
            Frames(2);
        }
        void Key(platform::Key k) {
            runtime.Inputs().Push({InputEvent::Type::KeyDown, {}, k});
            Frames(1);
            runtime.Inputs().Push({InputEvent::Type::KeyUp, {}, k});
            Frames(1);
        }
        // A path that does not exist also counts as not shown, so a false answer tells something
        // only where the same path is seen shown at another moment, as the Muted sign is.
        bool Shows(const std::string& path) {
            platform::SceneObject* o = root->FindPath(path);
            return o && o->ActiveInHierarchy();
        }
        // Waits for the store first; otherwise the file could still hold the settings from before
        // the last change.
        nlohmann::json Record() {
            runtime.Store()->WaitIdle();
            return nlohmann::json::parse(std::ifstream(runtime.Store()->Folder() / "Settings.json"));
        }
    };
};

}  // namespace

TEST_F(SettingsPanelTest, FingerTurnsMusicAndEffectsOffAndTheVolumeDownAndTheNextStartKeepsIt) {
    {
        // This scope ends the first run, and with it its saving, before the second run opens the
        // folder.
        Game game(dir);
        ASSERT_TRUE(game.panel && game.audio);
        Orvane::SoundManager* sound = game.root->GetBehaviourInChildren<Orvane::SoundManager>();
        ASSERT_TRUE(sound);
        EXPECT_FALSE(game.panel->IsOpen());
        EXPECT_FALSE(game.Shows("SettingsUI/SettingsButton/Muted"));

        game.Tap(kSettingsButton);
        ASSERT_TRUE(game.panel->IsOpen());
        game.Tap(kMusicSwitch);
        EXPECT_FALSE(game.audio->musicOn());
        EXPECT_TRUE(game.audio->effectsOn());
        EXPECT_FALSE(game.Shows("SettingsUI/SettingsButton/Muted")) << "effects still sound";
        game.Tap(kEffectsSwitch);
        EXPECT_FALSE(game.audio->effectsOn());
        EXPECT_TRUE(game.Shows("SettingsUI/SettingsButton/Muted"));
        // Only the sum of master and channel is bounded, so the silence may come from either of
        // the two.
        EXPECT_LE(sound->MasterVolume() + sound->BgmVolume(), -80.0f);
        EXPECT_LE(sound->MasterVolume() + sound->SeVolume(), -80.0f);

        // Both switches are off by now: the slider must still set the volume while nothing sounds.
        game.Drag(kSliderRight, kSliderLeft);
        EXPECT_FLOAT_EQ(game.audio->volume(), app::GameAudio::kMinVolume);
        // Starts near the left end, where the last drag left the slider. The middle of the track
        // stands for halfway between the minimum and zero, hence half of kMinVolume.
        game.Drag({110, 356}, kSliderMiddle);
        EXPECT_NEAR(game.audio->volume(), app::GameAudio::kMinVolume / 2, 1.5f);

        // Every press went to the panel: the start panel waits for the first press in the field.
        EXPECT_TRUE(game.Shows("HUD/StartPanel"));
        game.Tap(kDone);
        EXPECT_FALSE(game.panel->IsOpen());
        EXPECT_TRUE(game.Shows("SettingsUI/SettingsButton/Muted"));

        nlohmann::json record = game.Record();
        EXPECT_EQ(record["Music"], false);
        EXPECT_EQ(record["Effects"], false);
        EXPECT_NEAR(record["MasterVolume"].get<float>(), game.audio->volume(), 1e-4);
    }
    // Nothing is set on this run before the checks, so the off switches can only come from the
    // saved record.
    Game again(dir);
    EXPECT_FALSE(again.audio->musicOn());
    EXPECT_FALSE(again.audio->effectsOn());
    EXPECT_TRUE(again.Shows("SettingsUI/SettingsButton/Muted"));
    again.Tap(kSettingsButton);
    again.Frames(1);
    EXPECT_TRUE(again.Shows("SettingsUI/Panel/Box/Music/Switch/Text"));
    again.Tap(kMusicSwitch);
    EXPECT_TRUE(again.audio->musicOn());
    // The sign goes although the effects are still off: it stands only while neither music nor
    // effects can sound.
    EXPECT_FALSE(again.Shows("SettingsUI/SettingsButton/Muted"));
}

// A mute from the keyboard shows on the button, and either switch lifts it for a player with no keys.
TEST_F(SettingsPanelTest, EscapeOpensAndClosesAndASwitchLiftsAKeyboardMute) {
    Game game(dir);
    ASSERT_TRUE(game.panel && game.audio);
    game.Key(platform::Key::Escape);
    EXPECT_TRUE(game.panel->IsOpen());
    game.Key(platform::Key::Escape);
    EXPECT_FALSE(game.panel->IsOpen());

    game.Key(platform::Key::M);
    EXPECT_TRUE(game.audio->muted());
    EXPECT_TRUE(game.Shows("SettingsUI/SettingsButton/Muted"));
    game.Tap(kSettingsButton);
    // The effects were on under the mute, so this tap must not turn them off; it lifts the mute
    // and leaves both switches on.
    game.Tap(kEffectsSwitch);
    EXPECT_FALSE(game.audio->muted());
    EXPECT_TRUE(game.audio->effectsOn());
    EXPECT_TRUE(game.audio->musicOn());
    EXPECT_FALSE(game.Shows("SettingsUI/SettingsButton/Muted"));
}

namespace {
// A phone's motor as the browser host gives one: it keeps the patterns asked of it.
struct RecordingMotor : platform::Device::Backend {
    std::vector<std::vector<int>> patterns;
    bool CanVibrate() const override { return true; }
    void Vibrate(const std::vector<int>& pattern) override { patterns.push_back(pattern); }
};
}  // namespace

// While the panel is open play stands still: no game time passes, no ball moves, and the panel's
// own button still answers. Closing it lets play go on where it was.
TEST_F(SettingsPanelTest, OpenPanelHoldsPlayAndClosingItGoesOn) {
    Game game(dir);
    ASSERT_TRUE(game.panel);
    // With the 30 frames of the start this makes a second and a half of play, enough for balls to
    // be in flight.
    game.Frames(60);
    game.Tap(kSettingsButton);
    ASSERT_TRUE(game.panel->IsOpen());
    // Read after the tap's own frames, when the panel is already open, so the exact comparison
    // below allows no game time at all to pass.
    const double gameTime = platform::Time::Now();
    std::vector<std::pair<Ball*, platform::Vec3>> balls;
    for (Ball* b : game.root->GetBehavioursInChildren<Ball>()) balls.emplace_back(b, b->Object().Position());
    ASSERT_FALSE(balls.empty()) << "balls are in flight when the panel opens";
    game.Frames(120);
    EXPECT_EQ(platform::Time::Now(), gameTime);
    for (auto [ball, at] : balls) EXPECT_EQ(ball->Object().Position(), at);
    EXPECT_EQ(game.root->GetBehavioursInChildren<Ball>().size(), balls.size()) << "no volley while held";
    game.Tap(kDone);
    EXPECT_FALSE(game.panel->IsOpen());
    game.Frames(30);
    // Thirty frames are 0.5 seconds; the bound of 0.4 leaves some slack for play to resume.
    EXPECT_GT(platform::Time::Now(), gameTime + 0.4);
}

// The vibration switch: on by default, off with a tap, and the next start keeps it; while it is off
// nothing asks the motor to run.
TEST_F(SettingsPanelTest, VibrationSwitchIsRememberedAndSilencesTheMotor) {
    auto motor = std::make_shared<RecordingMotor>();
    // The backend is shared by the whole process, so the previous one is kept and put back once
    // both games have ended.
    auto previous = platform::Device::Use(motor);
    {
        Game game(dir);
        auto* haptics = game.root->GetBehaviourInChildren<app::GameHaptics>();
        ASSERT_TRUE(haptics);
        EXPECT_TRUE(haptics->on());
        // No frame runs before the check, so the pattern must reach the motor during the Raise
        // itself.
        platform::EventBus::Raise(GameEvents::kMerge);
        ASSERT_EQ(motor->patterns.size(), 1u);
        EXPECT_EQ(motor->patterns.back(), app::GameHaptics::Pattern(GameEvents::kMerge));
        game.Tap(kSettingsButton);
        game.Tap(kVibrationSwitch);
        EXPECT_FALSE(haptics->on());
        game.Tap(kDone);
        // Drops the merge pattern and whatever the taps added, so the check below concerns the
        // purchase alone.
        motor->patterns.clear();
        platform::EventBus::Raise(GameEvents::kPurchase);
        EXPECT_TRUE(motor->patterns.empty());
    }
    {
        Game again(dir);
        auto* haptics = again.root->GetBehaviourInChildren<app::GameHaptics>();
        ASSERT_TRUE(haptics);
        EXPECT_FALSE(haptics->on());
        again.Tap(kSettingsButton);
        again.Tap(kVibrationSwitch);
        EXPECT_TRUE(haptics->on());
        // The list was last seen empty and vibration stayed off until this tap, so an entry here
        // is credited to the switch.
        EXPECT_FALSE(motor->patterns.empty()) << "turning it on gives a pulse";
    }
    platform::Device::Use(previous);
}
