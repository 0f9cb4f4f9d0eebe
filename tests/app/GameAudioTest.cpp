#include <gtest/gtest.h>

#include <filesystem>

#include "Orvane/sound/SoundTestSupport.h"
#include "app/GameAudio.h"
#include "platform/core/EventBus.h"
#include "platform/core/Lifecycle.h"
#include "platform/save/SaveStore.h"

namespace {

// The game's sound on a real sound manager over a scripted output: the clips are "a"-style test
// files named after the game's cues.
class GameAudioTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        for (const char* n : {"bumper_hit", "coin", "merge", "bgm_loop"})
            testaudio::WriteWav(dir.Path() / (std::string(n) + ".wav"), 1.0);
        runtime.SetSaveStore(std::make_unique<platform::SaveStore>(dir.Path() / "saves"));
    }

    app::GameAudio& MakeAudio(Orvane::SoundManager& manager) {
        platform::SceneObject& obj = runtime.MainScene().CreateObject("GameAudio");
        obj.SetActive(false);
        auto& audio = obj.AddBehaviour<app::GameAudio>();
        EXPECT_TRUE(testsupport::FieldSetter().Ref("_soundManager", &manager).Float("_hitInterval", 0.1f).Apply(audio).empty());
        obj.SetActive(true);
        return audio;
    }

    int Plays(int from) {
        int n = 0;
        for (size_t i = static_cast<size_t>(from); i < output->voices.size(); ++i) n += output->voices[i]->plays;
        return n;
    }
};

TEST_F(GameAudioTest, AFloodOfHitsBecomesOneSoundPerIntervalWhileRareCuesAlwaysPlay) {
    auto& manager = MakeManager(8, "", true);
    MakeAudio(manager);
    runtime.Run(1);
    Settle();
    runtime.Run(2);
    int before = Plays(2);
    for (int i = 0; i < 500; ++i) platform::EventBus::Raise("BumperHit");
    platform::EventBus::Raise("Merge");
    platform::EventBus::Raise("Merge");
    Settle();
    runtime.Run(3);
    EXPECT_EQ(Plays(2) - before, 3);  // one hit, two merges

    runtime.RunSeconds(0.15f);
    for (int i = 0; i < 50; ++i) platform::EventBus::Raise("BumperHit");
    Settle();
    runtime.Run(3);
    EXPECT_EQ(Plays(2) - before, 4);
}

TEST_F(GameAudioTest, MuteAndVolumeAreKeptInTheSettingsRecord) {
    auto& manager = MakeManager(4, "", true);
    {
        auto& audio = MakeAudio(manager);
        audio.SetVolume(-6);
        audio.SetVolume(-100);  // clamped
        audio.SetMuted(true);
        EXPECT_EQ(audio.volume(), app::GameAudio::kMinVolume);
        runtime.Run(1);
        EXPECT_LT(manager.MasterVolume(), app::GameAudio::kMinVolume);
        platform::Destroy(audio.Object());
        runtime.Run(1);
    }
    auto& again = MakeAudio(manager);
    EXPECT_TRUE(again.muted());
    EXPECT_EQ(again.volume(), app::GameAudio::kMinVolume);
    int before = Plays(2);
    platform::EventBus::Raise("Merge");
    Settle();
    runtime.Run(2);
    EXPECT_EQ(Plays(2), before);  // muted: nothing new plays
}

}  // namespace
