#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Orvane/sound/SoundTestSupport.h"
#include "app/GameAudio.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/core/EventBus.h"
#include "platform/core/Lifecycle.h"
#include "platform/save/SaveStore.h"
#include "support/TempFolder.h"

namespace {

// The game's sound on a real sound manager over a scripted output: the clips are "a"-style test
// files named after the game's cues.
class GameAudioTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        for (const char* n : {"coin", "merge", "bgm_loop"}) testaudio::WriteWav(dir.Path() / (std::string(n) + ".wav"), 1.0);
        for (int step = 1; step <= app::GameAudio::kBumperSteps; ++step)
            testaudio::WriteWav(dir.Path() / ("bumper_hit_" + std::to_string(step) + ".wav"), 1.0);
        runtime.SetSaveStore(std::make_unique<platform::SaveStore>(dir.Path() / "saves"));
    }

    // The object stays switched off until the manager reference and the interval are set, so the
    // behaviour does not become active without them. Apply returns an empty result when the fields
    // were set.
    app::GameAudio& MakeAudio(Orvane::SoundManager& manager) {
        platform::SceneObject& obj = runtime.MainScene().CreateObject("GameAudio");
        obj.SetActive(false);
        auto& audio = obj.AddBehaviour<app::GameAudio>();
        EXPECT_TRUE(testsupport::FieldSetter().Ref("_soundManager", &manager).Float("_hitInterval", 0.1f).Apply(audio).empty());
        obj.SetActive(true);
        return audio;
    }

    // Adds up the plays of the voices from index `from` on; earlier voices are left out. The total
    // only has meaning as a difference, so tests take a count first and compare with it later.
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

    // Waiting 0.15 s passes the 0.1 s hit interval, so the next flood may sound once more and the
    // total goes from 3 to 4.
    runtime.RunSeconds(0.15f);
    for (int i = 0; i < 50; ++i) platform::EventBus::Raise("BumperHit");
    Settle();
    runtime.Run(3);
    EXPECT_EQ(Plays(2) - before, 4);
}

// A hit's note climbs one step per doubling of the bumper's number above the lowest number hit
// in the level, stops at the top of the scale and starts over when a level completes. The notes
// share one rate limit, so a flood of hits on many bumpers stays one sound per interval.
TEST_F(GameAudioTest, BumperHitsClimbTheScaleWithTheBumpersNumber) {
    auto& manager = MakeManager(8, "", true);
    MakeAudio(manager);
    runtime.Run(1);
    Settle();
    runtime.Run(2);
    struct Hit {
        double number;
        const char* clip;
    } hits[] = {{8, "bumper_hit_1"},     {16, "bumper_hit_2"},  {64, "bumper_hit_4"},  {4, "bumper_hit_1"},
                {8, "bumper_hit_2"},     {12, "bumper_hit_3"},  {4 << 7, "bumper_hit_8"}, {4 << 12, "bumper_hit_8"},
                {0, "bumper_hit_1"},     {-1, "bumper_hit_1"}};
    // The clips that started playing while `raise` ran and the frames after it.
    auto heardDuring = [&](const std::function<void()>& raise) {
        std::vector<int> before;
        for (const auto& v : output->voices) before.push_back(v->plays);
        raise();
        Settle();
        runtime.Run(2);
        std::string played;
        for (size_t i = 0; i < output->voices.size(); ++i)
            if (output->voices[i]->plays > (i < before.size() ? before[i] : 0) && output->voices[i]->clip)
                played += (played.empty() ? "" : ",") + output->voices[i]->clip->Name();
        runtime.RunSeconds(0.15f);
        return played;
    };
    std::vector<std::string> heard, expected;
    for (const Hit& hit : hits) {
        heard.push_back(heardDuring([&] {
            platform::EventBus::Raise("BumperHit", hit.number);
            platform::EventBus::Raise("BumperHit", hit.number * 2);  // within the interval: not heard
        }));
        expected.push_back(hit.clip);
    }
    EXPECT_EQ(heard, expected);

    // The next level's lowest bumper plays the first note again.
    platform::EventBus::Raise("LevelComplete");
    EXPECT_EQ(heardDuring([] { platform::EventBus::Raise("BumperHit", 64); }), "bumper_hit_1");
    EXPECT_EQ(heardDuring([] { platform::EventBus::Raise("BumperHit", 128); }), "bumper_hit_2");
}

// The cues' clips are asked for ahead of their first play, one a frame, so a cue's first play
// finds its clip cached; a muted game asks for none until it is unmuted.
TEST_F(GameAudioTest, CueClipsAreAskedForAheadOneAFrameUnlessMuted) {
    for (const char* n : {"shoot", "upgrade", "unlock", "complete", "refusal"})
        testaudio::WriteWav(dir.Path() / (std::string(n) + ".wav"), 0.1);
    auto& manager = MakeManager(8, "", true);
    auto& audio = MakeAudio(manager);
    audio.SetMuted(true);
    const auto& cache = soundtest::Access::Cache(manager);
    runtime.Run(3);
    const int muted = cache.Count();
    audio.SetMuted(false);
    runtime.Run(1);
    const int first = cache.Count();
    EXPECT_EQ(first, muted + 2) << "the music, started now, and one cue's clip";
    runtime.Run(1);
    EXPECT_EQ(cache.Count(), first + 1);
    const int cues = 7 + app::GameAudio::kBumperSteps;
    runtime.Run(cues + 3);
    EXPECT_EQ(cache.Count(), first + cues - 1) << "every cue's clip, each once";
    platform::EventBus::Raise("Merge");
    platform::EventBus::Raise("BumperHit", 4);
    Settle();
    runtime.Run(2);
    EXPECT_EQ(cache.Count(), first + cues - 1) << "a first play loads nothing more";
}

TEST_F(GameAudioTest, MuteAndVolumeAreKeptInTheSettingsRecord) {
    auto& manager = MakeManager(4, "", true);
    {
        auto& audio = MakeAudio(manager);
        audio.SetVolume(-6);
        audio.SetVolume(-100);  // clamped
        audio.SetMuted(true);
        // Muting leaves the chosen volume as it was; only the manager's master volume drops below
        // the minimum.
        EXPECT_EQ(audio.volume(), app::GameAudio::kMinVolume);
        runtime.Run(1);
        EXPECT_LT(manager.MasterVolume(), app::GameAudio::kMinVolume);
        // The first GameAudio has to be gone before the second is made, so that the values checked
        // below come from the saved record.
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

// The game's sound heard through OpenAL Soft's loopback output: what the test renders is what a
// player would hear.
class GameAudioHeardTest : public ::testing::Test {
protected:
    static constexpr int kRate = 8000;
    // At 8000 samples a second one frame of 1/50 s is 160 samples.
    static constexpr float kFrame = 1.0f / 50;

    void SetUp() override {
        output = platform::OpenAlOutput::OpenLoopback(kRate, 1);
        ASSERT_NE(output, nullptr);
        // Use hands back the output that was in place, and TearDown restores it for the tests that
        // follow.
        previous = platform::AudioOutput::Use(output);
        testaudio::WriteWav(dir.Path() / "bgm_loop.wav", 1.0, kRate);
        platform::Resources::SetRoot(dir.Path());
        runtime.SetSaveStore(std::make_unique<platform::SaveStore>(dir.Path() / "saves"));
    }
    void TearDown() override {
        // Loads have to finish before the output and the resource root change under them.
        platform::Resources::WaitForLoads();
        platform::AudioOutput::Use(previous);
        platform::Resources::SetRoot(CASHFALL_ASSET_DIR);
    }

    app::GameAudio& MakeAudio() {
        platform::SceneObject& sound = runtime.MainScene().CreateObject("SoundManager");
        // Kept so that the test can destroy the manager along with its GameAudio between cases.
        soundObject = &sound;
        auto& manager = sound.AddBehaviour<Orvane::SoundManager>();
        platform::SceneObject& obj = runtime.MainScene().CreateObject("GameAudio");
        obj.SetActive(false);
        auto& audio = obj.AddBehaviour<app::GameAudio>();
        EXPECT_TRUE(testsupport::FieldSetter().Ref("_soundManager", &manager).Apply(audio).empty());
        obj.SetActive(true);
        return audio;
    }

    // Loudest sample over `seconds` of frames; loads finish between frames.
    int Heard(float seconds) {
        int peak = 0;
        // Adding 0.5 rounds to the nearest frame: 0.6 s is 30 frames even if the division lands
        // just under 30.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
            // Rendering comes before the frame, so a sound started in one round is heard from the
            // next round on.
            peak = std::max(peak, testaudio::Peak(output->Render(static_cast<int>(kFrame * kRate))));
            runtime.Frame(kFrame);
            platform::Resources::WaitForLoads();
        }
        return peak;
    }

    testsupport::TempFolder dir;
    platform::Runtime runtime;
    std::shared_ptr<platform::OpenAlOutput> output;
    std::shared_ptr<platform::AudioOutput> previous;
    platform::SceneObject* soundObject = nullptr;
};

// The sound manager refuses music that would be silent; once the player makes it audible again
// the music has to start, whichever setting kept it silent at the start.
TEST_F(GameAudioHeardTest, MusicRefusedAtASilentStartPlaysOnceThePlayerTurnsSoundBackOn) {
    // The first four values are the saved settings, and turnOn is the single change the player
    // makes. The third case starts muted and only switches effects on, so that call is expected to
    // end the mute as well.
    struct Case {
        bool muted, music, effects;
        float volume;
        void (*turnOn)(app::GameAudio&);
    } cases[] = {
        {true, true, true, 0, [](app::GameAudio& a) { a.SetMuted(false); }},
        {false, false, true, 0, [](app::GameAudio& a) { a.SetMusicOn(true); }},
        {true, true, false, -6, [](app::GameAudio& a) { a.SetEffectsOn(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "muted " << c.muted << " music " << c.music << " effects " << c.effects);
        // Written before MakeAudio, so that the new GameAudio starts out with these settings.
        runtime.Store()->OpenWrite(app::GameAudio::kRecord)
            .Write("Muted", c.muted)
            .Write("MasterVolume", c.volume)
            .Write("Music", c.music)
            .Write("Effects", c.effects)
            .Commit();
        app::GameAudio& audio = MakeAudio();
        EXPECT_LE(Heard(0.6f), 2) << "silent while muted or with music off";
        c.turnOn(audio);
        // This peak is thrown away: it gives the music time to load and start before the measured
        // stretch.
        Heard(0.1f);
        // The limit follows the volume: at 0 dB the gain is 1 and the peak has to exceed 16383 *
        // 0.8, about 13106.
        EXPECT_GT(Heard(0.4f), 16383 * Orvane::SoundManager::FromDecibel(audio.volume()) * 0.8f) << "music after";
        platform::Destroy(audio.Object());
        platform::Destroy(*soundObject);
        // Five more frames let both objects go, so the next case does not hear this one's music.
        Heard(0.1f);
    }
}

}  // namespace
