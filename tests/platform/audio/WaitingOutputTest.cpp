#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/audio/SoundLoader.h"
#include "platform/audio/TestWav.h"
#include "platform/audio/WaitingOutput.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

constexpr int kRate = 8000;

// A run set up against a waiting output whose device is a loopback, so what Open hands on is heard
// sample for sample.
class WaitingOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = OpenAlOutput::OpenLoopback(kRate, 1);
        ASSERT_NE(device, nullptr);
        waiting = std::make_shared<WaitingOutput>([this]() -> AudioOutput& {
            ++opened;
            return *device;
        });
        AudioOutput::Use(waiting);
        testaudio::WriteWav(dir.Path() / "tone.wav", 0.5, kRate);
        tone = SoundLoader::Load(dir.Path() / "tone.wav");
        ASSERT_NE(tone, nullptr);
    }

    AudioSource& MakeSource() { return runtime.MainScene().CreateObject("Source").AddBehaviour<AudioSource>(); }
    int PeakOf(double seconds) { return testaudio::Peak(device->Render(static_cast<int>(seconds * kRate))); }
    // Nothing sounds: at most the library's rounding noise.
    bool Silent(double seconds) { return PeakOf(seconds) <= 2; }

    testsupport::TempFolder dir;
    Runtime runtime;
    std::shared_ptr<OpenAlOutput> device;
    std::shared_ptr<WaitingOutput> waiting;
    std::shared_ptr<AudioClip> tone;
    int opened = 0;
};

// Music started during the set-up plays from the first touch on, with the settings it was given.
TEST_F(WaitingOutputTest, ALoopStartedBeforeOpenPlaysAfterItAtItsSettings) {
    AudioSource& music = MakeSource();
    music.SetClip(tone);
    music.SetLoop(true);
    music.SetVolume(0.25f);
    music.Play();
    EXPECT_TRUE(music.IsPlaying()) << "a started loop reads as playing while it waits";
    EXPECT_EQ(music.TimeSamples(), 0);
    EXPECT_EQ(opened, 0) << "the device opened before it was asked to";
    EXPECT_TRUE(Silent(0.1));

    waiting->Open();
    waiting->Open();
    EXPECT_EQ(opened, 1) << "the device is opened once";
    EXPECT_TRUE(waiting->Opened());
    PeakOf(0.05);
    const int level = PeakOf(0.2);
    EXPECT_NEAR(level, 0.25 * 0.5 * 32767, 800) << "the gain set before Open applies after it";
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_GT(music.TimeSamples(), 0);
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
}

// What was said and undone before the touch stays undone; a one-off sound then is over.
TEST_F(WaitingOutputTest, StoppedLoopsAndOneOffSoundsBeforeOpenStaySilent) {
    struct Case {
        const char* what;
        bool loop;
        bool stopAfterPlay;
        bool clipAfterPlay;
    };
    const Case cases[] = {
        {"a one-off sound", false, false, false},
        {"a stopped loop", true, true, false},
        {"a loop given a new clip after Play", true, false, true},
    };
    std::vector<AudioSource*> sources;
    for (const Case& c : cases) {
        AudioSource& s = MakeSource();
        s.SetClip(tone);
        s.SetLoop(c.loop);
        s.Play();
        if (c.stopAfterPlay) s.Stop();
        if (c.clipAfterPlay) s.SetClip(tone);
        EXPECT_FALSE(s.IsPlaying()) << c.what;
        sources.push_back(&s);
    }
    waiting->Open();
    EXPECT_TRUE(Silent(0.3));
    for (size_t i = 0; i < sources.size(); ++i) EXPECT_FALSE(sources[i]->IsPlaying()) << cases[i].what;
    // They are the device's voices now: playing works as on any output.
    sources[0]->Play();
    EXPECT_GT(PeakOf(0.1), 8000);
}

// A run paused before the touch (its tab hidden) opens paused; voices made after Open are the device's.
TEST_F(WaitingOutputTest, PauseCarriesOverAndLaterVoicesAreTheDevices) {
    AudioOutput::PauseAll();
    EXPECT_TRUE(waiting->Paused());
    waiting->Open();
    EXPECT_TRUE(device->Paused());
    AudioSource& late = MakeSource();
    late.SetClip(tone);
    late.Play();
    EXPECT_TRUE(Silent(0.1)) << "paused";
    AudioOutput::ResumeAll();
    EXPECT_FALSE(device->Paused());
    EXPECT_GT(PeakOf(0.1), 8000);
}

// A clip's samples cannot go to a device that is not open: asked before Open the output says so
// and keeps nothing; asked after, the device takes them and plays from that copy.
TEST_F(WaitingOutputTest, ClipsArePreparedOnlyOnceTheDeviceIsOpen) {
    EXPECT_FALSE(waiting->Prepare(*tone));
    EXPECT_EQ(tone->Backend(), nullptr);
    EXPECT_EQ(opened, 0) << "preparing opened the device";
    waiting->Open();
    EXPECT_TRUE(waiting->Prepare(*tone));
    const AudioClip::BackendData* copy = tone->Backend();
    ASSERT_NE(copy, nullptr);
    AudioSource& s = MakeSource();
    s.SetClip(tone);
    s.Play();
    EXPECT_EQ(tone->Backend(), copy);
    EXPECT_GT(PeakOf(0.1), 8000);
}

// A source removed while it waits leaves nothing behind for Open to touch.
TEST_F(WaitingOutputTest, ASourceDestroyedBeforeOpenIsForgotten) {
    SceneObject& holder = runtime.MainScene().CreateObject("Source");
    AudioSource& s = holder.AddBehaviour<AudioSource>();
    s.SetClip(tone);
    s.SetLoop(true);
    s.Play();
    DestroyImmediate(holder);
    waiting->Open();
    EXPECT_TRUE(Silent(0.2));
}

}  // namespace
