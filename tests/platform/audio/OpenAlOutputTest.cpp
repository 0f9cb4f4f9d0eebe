#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/audio/SoundLoader.h"
#include "platform/audio/TestWav.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

constexpr int kRate = 8000;

// Sources on a loopback output that mixes only when the test asks, so every sample is known.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        output = OpenAlOutput::OpenLoopback(kRate, 1);
        ASSERT_NE(output, nullptr);
        previous = AudioOutput::Use(output);
        testaudio::WriteWav(dir.Path() / "tone.wav", 0.5, kRate);
        tone = SoundLoader::Load(dir.Path() / "tone.wav");
        ASSERT_NE(tone, nullptr);
    }
    void TearDown() override { AudioOutput::Use(previous); }

    AudioSource& MakeSource() { return runtime.MainScene().CreateObject("Source").AddBehaviour<AudioSource>(); }
    int PeakOf(double seconds) { return testaudio::Peak(output->Render(static_cast<int>(seconds * kRate))); }
    // The library ramps a stopped sound down over a few milliseconds instead of clicking; after
    // that only rounding noise may remain.
    bool SilentAfterRamp(double seconds) {
        PeakOf(0.02);
        return PeakOf(seconds) <= 2;
    }

    testsupport::TempFolder dir;
    Runtime runtime;
    std::shared_ptr<OpenAlOutput> output;
    std::shared_ptr<AudioOutput> previous;
    std::shared_ptr<AudioClip> tone;
};

TEST_F(LoopbackTest, PlaysUntilTheClipEndsThenFallsSilent) {
    AudioSource& s = MakeSource();
    s.SetClip(tone);
    EXPECT_FALSE(s.IsPlaying());
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(s.TimeSamples(), 0);
    EXPECT_GT(PeakOf(0.25), 8000);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(s.Time(), 0.25f, 0.02f);
    PeakOf(0.3);
    EXPECT_FALSE(s.IsPlaying());
    // Played to its end: the position reads the end rather than the library's rewind to 0.
    EXPECT_EQ(s.TimeSamples(), tone->Frames());
    EXPECT_TRUE(SilentAfterRamp(0.1));
    s.Stop();
    EXPECT_EQ(s.TimeSamples(), 0);
}

TEST_F(LoopbackTest, StopSilencesAndLoopGainAndPitchShapeTheOutput) {
    AudioSource& s = MakeSource();
    s.SetClip(tone);
    s.SetLoop(true);
    s.Play();
    PeakOf(2.0);
    EXPECT_TRUE(s.IsPlaying()) << "a looping sound does not end";
    s.SetVolume(0.25f);
    PeakOf(0.05);  // the gain change ramps in over a few milliseconds
    int quiet = PeakOf(0.1);
    s.SetVolume(1);
    PeakOf(0.05);
    int loud = PeakOf(0.1);
    EXPECT_NEAR(static_cast<double>(quiet) / loud, 0.25, 0.05);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(SilentAfterRamp(0.1));

    s.SetLoop(false);
    s.SetPitch(2);
    s.Play();
    PeakOf(0.2);
    EXPECT_TRUE(s.IsPlaying());
    PeakOf(0.1);
    EXPECT_FALSE(s.IsPlaying()) << "at double pitch the half-second clip lasts a quarter second";
}

TEST_F(LoopbackTest, PauseHoldsPositionAndSilence) {
    AudioSource& s = MakeSource();
    s.SetClip(tone);
    s.Play();
    PeakOf(0.1);
    int64_t at = s.TimeSamples();
    output->SetPaused(true);
    EXPECT_EQ(PeakOf(1.0), 0);
    EXPECT_EQ(s.TimeSamples(), at);
    EXPECT_TRUE(s.IsPlaying());
    output->SetPaused(false);
    EXPECT_GT(PeakOf(0.1), 8000);
    EXPECT_GT(s.TimeSamples(), at);
}

// A host stepping fixed frames advances the mix by whole and partial frames without drift.
TEST_F(LoopbackTest, AdvanceStepsTheMixByFrameTime) {
    AudioSource& s = MakeSource();
    s.SetClip(tone);
    s.Play();
    for (int i = 0; i < 27; ++i) output->Advance(1.0 / 60);
    EXPECT_NEAR(static_cast<double>(s.TimeSamples()), 27 * kRate / 60, 2);
    EXPECT_TRUE(s.IsPlaying());
    output->SetPaused(true);
    output->Advance(1.0);
    EXPECT_NEAR(static_cast<double>(s.TimeSamples()), 27 * kRate / 60, 2);
    output->SetPaused(false);
    for (int i = 0; i < 4; ++i) output->Advance(1.0 / 60);
    EXPECT_FALSE(s.IsPlaying()) << "0.5 s have been mixed";
}

// Unloading a clip that still plays stops its sources instead of freeing what they read.
TEST_F(LoopbackTest, ReleasingAPlayingClipStopsItsSources) {
    AudioSource& a = MakeSource();
    AudioSource& b = MakeSource();
    for (AudioSource* s : {&a, &b}) {
        s->SetClip(tone);
        s->SetLoop(true);
        s->Play();
    }
    PeakOf(0.05);
    tone->Release();
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_TRUE(SilentAfterRamp(0.1));
    a.Play();
    EXPECT_FALSE(a.IsPlaying()) << "a released clip does not play again";
}

// The voice sends a setting only when it changes: a level, pitch and loop set once hold across
// stops, new clips and restarts, and a change made while stopped is the one the next play uses.
TEST_F(LoopbackTest, SettingsHoldAcrossStopsAndClipsAndAChangeWhileStoppedTakes) {
    testaudio::WriteWav(dir.Path() / "other.wav", 0.5, kRate, 1, 660);
    std::shared_ptr<AudioClip> other = SoundLoader::Load(dir.Path() / "other.wav");
    ASSERT_NE(other, nullptr);
    AudioSource& s = MakeSource();
    s.SetClip(tone);
    s.Play();
    PeakOf(0.05);
    const int full = PeakOf(0.1);
    s.SetVolume(0.25f);
    s.SetLoop(true);
    s.Stop();
    s.SetClip(other);
    s.SetVolume(0.25f);
    s.Play();
    PeakOf(0.05);
    EXPECT_NEAR(static_cast<double>(PeakOf(0.1)) / full, 0.25, 0.05) << "the level set before the stop holds";
    PeakOf(1.0);
    EXPECT_TRUE(s.IsPlaying()) << "the loop set before the stop holds";
    s.Stop();
    s.SetVolume(1);
    s.SetLoop(false);
    s.Play();
    EXPECT_EQ(s.TimeSamples(), 0);
    PeakOf(0.05);
    EXPECT_NEAR(static_cast<double>(PeakOf(0.1)) / full, 1.0, 0.05) << "the level changed while stopped";
    PeakOf(0.4);
    EXPECT_FALSE(s.IsPlaying()) << "the loop was switched off while stopped";
    s.Play();
    EXPECT_TRUE(s.IsPlaying()) << "a clip that ended by itself plays again";
    EXPECT_GT(PeakOf(0.1), full / 2);
}

// Playing again starts the clip over, another clip plays as itself, and a clip loaded after
// another was released (its buffer's name may be handed out again) plays on the same source.
TEST_F(LoopbackTest, PlayStartsTheClipOverAndEachClipPlaysAsItself) {
    testaudio::WriteWav(dir.Path() / "short.wav", 0.1, kRate, 1, 440, 0.1);
    std::shared_ptr<AudioClip> quiet = SoundLoader::Load(dir.Path() / "short.wav");
    ASSERT_NE(quiet, nullptr);
    AudioSource& s = MakeSource();
    s.SetClip(tone);
    s.Play();
    PeakOf(0.3);
    s.Play();
    EXPECT_EQ(s.TimeSamples(), 0);
    PeakOf(0.3);
    EXPECT_TRUE(s.IsPlaying()) << "started over 0.3 s ago, the half-second clip still plays";
    EXPECT_GT(PeakOf(0.1), 8000);

    s.SetClip(quiet);
    s.Play();
    PeakOf(0.02);
    EXPECT_LT(PeakOf(0.05), 4000) << "the quiet clip plays, not the loud one";
    PeakOf(0.1);
    EXPECT_FALSE(s.IsPlaying()) << "the 0.1 s clip has ended";

    quiet->Release();
    testaudio::WriteWav(dir.Path() / "loud.wav", 0.2, kRate, 1, 440, 0.9);
    std::shared_ptr<AudioClip> loud = SoundLoader::Load(dir.Path() / "loud.wav");
    ASSERT_NE(loud, nullptr);
    s.SetClip(loud);
    s.Play();
    PeakOf(0.02);
    EXPECT_GT(PeakOf(0.05), 25000) << "the clip loaded after the release plays";
    PeakOf(0.2);
    EXPECT_FALSE(s.IsPlaying());
}

// A clip's samples handed over ahead of its first play are the copy that play uses; handing them
// over again makes no second copy, and a released clip has nothing to hand over.
TEST_F(LoopbackTest, APreparedClipPlaysFromTheCopyMadeAhead) {
    EXPECT_EQ(tone->Backend(), nullptr);
    EXPECT_TRUE(output->Prepare(*tone));
    const AudioClip::BackendData* copy = tone->Backend();
    ASSERT_NE(copy, nullptr) << "the samples went to the output before any play";
    EXPECT_TRUE(output->Prepare(*tone));
    EXPECT_EQ(tone->Backend(), copy) << "prepared twice, copied once";
    AudioSource& s = MakeSource();
    s.SetClip(tone);
    s.Play();
    EXPECT_EQ(tone->Backend(), copy) << "the play used the copy made ahead";
    EXPECT_GT(PeakOf(0.1), 8000);
    tone->Release();
    EXPECT_TRUE(output->Prepare(*tone));
    EXPECT_EQ(tone->Backend(), nullptr);
    s.Play();
    EXPECT_FALSE(s.IsPlaying());
}

// What the host calls while its window is minimised: the output in use holds every sound.
TEST_F(LoopbackTest, PauseAllHoldsTheOutputInUseUntilResumed) {
    AudioSource& s = MakeSource();
    s.SetClip(tone);
    s.Play();
    output->Advance(0.1);
    AudioOutput::PauseAll();
    EXPECT_TRUE(output->Paused());
    const int64_t held = s.TimeSamples();
    output->Advance(0.4);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(s.TimeSamples(), held);
    AudioOutput::ResumeAll();
    EXPECT_FALSE(output->Paused());
    output->Advance(0.45);
    EXPECT_FALSE(s.IsPlaying()) << "the rest of the half-second clip has been mixed";
    EXPECT_EQ(s.TimeSamples(), tone->Frames());
}

// Without an output given to the run, sources play on the default one: a device, or a silent stand-in.
TEST(DefaultOutput, IsInUseWhenNoOtherIsAndGivesVoices) {
    EXPECT_EQ(&AudioOutput::Current(), &OpenAlOutput::Default()) << "outside a run";
    Runtime runtime;
    EXPECT_EQ(&AudioOutput::Current(), &OpenAlOutput::Default()) << "in a run given none";
    EXPECT_GT(OpenAlOutput::Default().SampleRate(), 0);
    EXPECT_TRUE(OpenAlOutput::Default().Silent() || !OpenAlOutput::Default().DeviceName().empty());
    EXPECT_NE(AudioOutput::Current().CreateVoice(), nullptr);
}

// The output a run is given is the run's: it goes with its runtime, and the next run (which never
// asked for it) plays on the default, pauses only its own output and takes no voice from the first.
TEST(RunOutput, GoesWithItsRunAndIsNoOtherRunsOutput) {
    std::shared_ptr<OpenAlOutput> given = OpenAlOutput::OpenLoopback(kRate, 1);
    ASSERT_NE(given, nullptr);
    const std::weak_ptr<OpenAlOutput> held = given;
    {
        Runtime first;
        EXPECT_EQ(AudioOutput::Use(given), nullptr);
        EXPECT_EQ(&AudioOutput::Current(), given.get());
        EXPECT_EQ(AudioOutput::Use(given), given) << "Use returns the run's previous output";
    }
    EXPECT_EQ(&AudioOutput::Current(), &OpenAlOutput::Default()) << "after the run";
    Runtime second;
    EXPECT_EQ(&AudioOutput::Current(), &OpenAlOutput::Default());
    AudioOutput::PauseAll();
    EXPECT_FALSE(given->Paused()) << "the second run paused the first run's output";
    AudioOutput::ResumeAll();
    given.reset();
    EXPECT_TRUE(held.expired()) << "the ended run still held its output";
}

}  // namespace
