// The sound settings of the shipped game scene, played with a finger: pointer events only, the
// real scene, its save folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Orvane/sound/SoundManager.h"
#include "app/GameAudio.h"
#include "app/SettingsPanel.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "support/GameSceneStart.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using platform::InputEvent;
using platform::Vec2;

namespace {

// The scene is stepped with this fixed time, so waits in the tests are frame counts and do not
// depend on the machine's speed.
constexpr float kFrame = 1.0f / 60.0f;
// Screen pixels from the bottom-left at 540 x 960.
constexpr Vec2 kSettingsButton{498, 853}, kMusicSwitch{380, 575}, kEffectsSwitch{380, 505};
// The slider points share one height; left and right lie towards the ends of the track.
constexpr Vec2 kSliderRight{430, 388}, kSliderLeft{60, 388}, kSliderMiddle{270, 388}, kDone{270, 310};

class SettingsPanelTest : public ::testing::Test {
protected:
    // Declared before dir, which is built from it; members are initialised in this order.
    testsupport::TempFolder temp;
    fs::path dir = temp / "saves";

    // One run of the game scene on the test's save folder.
    struct Game {
        // The pointers below lead into the scene this runtime owns, so they are good only as long
        // as the Game is.
        platform::Runtime runtime;
        platform::SceneObject* root = nullptr;
        app::SettingsPanel* panel = nullptr;
        app::GameAudio* audio = nullptr;

        // A constructor cannot use ASSERT, so a failed start is recorded and leaves panel and
        // audio null; the tests check both before going on.
        explicit Game(const fs::path& saves) {
            std::string error;
            root = testsupport::StartGameScene(runtime, saves, error);
            EXPECT_TRUE(root) << error;
            if (!root) return;
            panel = root->GetBehaviourInChildren<app::SettingsPanel>();
            audio = root->GetBehaviourInChildren<app::GameAudio>();
            Frames(30);
        }
        // Lets pending saves finish, so a later Game on the same folder reads complete records.
        ~Game() { runtime.Store()->WaitIdle(); }
        void Frames(int n) {
            for (int i = 0; i < n; ++i) runtime.Frame(kFrame);
        }
        // Only queues the event; the scene sees it when a frame runs, which is why the gestures
        // below run frames after each push.
        void Push(InputEvent::Type type, Vec2 at) { runtime.Inputs().Push({type, at}); }
        void Tap(Vec2 at) {
            Push(InputEvent::Type::PointerDown, at);
            Frames(2);
            Push(InputEvent::Type::PointerUp, at);
            Frames(2);
        }
        // Moves in eight equal steps, one a frame. From x = 430 to 60 each step is -46.25 pixels,
        // and the last lands exactly on the target.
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
        // A path that finds no object counts as not shown, just like an inactive one.
        bool Shows(const std::string& path) {
            platform::SceneObject* o = root->FindPath(path);
            return o && o->ActiveInHierarchy();
        }
        nlohmann::json Record() {
            runtime.Store()->WaitIdle();
            return nlohmann::json::parse(std::ifstream(runtime.Store()->Folder() / "Settings.json"));
        }
    };
};

}  // namespace

TEST_F(SettingsPanelTest, FingerTurnsMusicAndEffectsOffAndTheVolumeDownAndTheNextStartKeepsIt) {
    {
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
        // Master and group levels are summed, so either of them may bring the group down to
        // silence.
        EXPECT_LE(sound->MasterVolume() + sound->BgmVolume(), -80.0f);
        EXPECT_LE(sound->MasterVolume() + sound->SeVolume(), -80.0f);

        game.Drag(kSliderRight, kSliderLeft);
        EXPECT_FLOAT_EQ(game.audio->volume(), app::GameAudio::kMinVolume);
        // The middle of the track should give half of kMinVolume, as on an even scale that ends at
        // 0. The tolerance allows for the track's ends not matching the tapped pixels exactly.
        game.Drag({110, 388}, kSliderMiddle);
        EXPECT_NEAR(game.audio->volume(), app::GameAudio::kMinVolume / 2, 1.5f);

        // Every press went to the panel: the start panel waits for the first press in the field.
        EXPECT_TRUE(game.Shows("HUD/StartPanel"));
        game.Tap(kDone);
        // Closing the panel must not touch the settings: the muted mark stays.
        EXPECT_FALSE(game.panel->IsOpen());
        EXPECT_TRUE(game.Shows("SettingsUI/SettingsButton/Muted"));

        nlohmann::json record = game.Record();
        EXPECT_EQ(record["Music"], false);
        EXPECT_EQ(record["Effects"], false);
        // Compared with a small tolerance, since the float has been through decimal text.
        EXPECT_NEAR(record["MasterVolume"].get<float>(), game.audio->volume(), 1e-4);
    }
    // The first game ended with its block, so this one knows the choices only from the save
    // folder.
    Game again(dir);
    EXPECT_FALSE(again.audio->musicOn());
    EXPECT_FALSE(again.audio->effectsOn());
    EXPECT_TRUE(again.Shows("SettingsUI/SettingsButton/Muted"));
    again.Tap(kSettingsButton);
    again.Frames(1);
    EXPECT_TRUE(again.Shows("SettingsUI/Panel/Box/Music/Switch/Text"));
    again.Tap(kMusicSwitch);
    EXPECT_TRUE(again.audio->musicOn());
    // Effects are still off here; the mark needs both to be silent, so music alone clears it.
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
    // The tap is spent on lifting the mute: effects end up on instead of being switched off, and
    // music comes back with them.
    game.Tap(kEffectsSwitch);
    EXPECT_FALSE(game.audio->muted());
    EXPECT_TRUE(game.audio->effectsOn());
    EXPECT_TRUE(game.audio->musicOn());
    EXPECT_FALSE(game.Shows("SettingsUI/SettingsButton/Muted"));
}
