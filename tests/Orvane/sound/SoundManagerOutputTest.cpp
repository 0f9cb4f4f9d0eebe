#include <gtest/gtest.h>

#include "Orvane/sound/SoundManager.h"
#include "Orvane/sound/SoundTestSupport.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/audio/TestWav.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/resources/Resources.h"
#include "support/TempFolder.h"

using Orvane::SoundManager;
using namespace platform;

namespace {

constexpr int kRate = 8000;
constexpr float kFrame = 1.0f / 50;

// The manager on OpenAL Soft's loopback output: what the test renders is what would be heard.
// Each frame renders one frame's worth of output, then lets the manager update.
class SoundManagerOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        output = OpenAlOutput::OpenLoopback(kRate, 1);
        ASSERT_NE(output, nullptr);
        previous = AudioOutput::Use(output);
        testaudio::WriteWav(dir.Path() / "tone.wav", 0.5, kRate);
        testaudio::WriteWav(dir.Path() / "empty.wav", 0.0, kRate);
        Resources::SetRoot(dir.Path());
        SceneObject& obj = runtime.MainScene().CreateObject("SoundManager");
        m = &obj.AddBehaviour<SoundManager>();
    }
    void TearDown() override {
        Resources::WaitForLoads();
        AudioOutput::Use(previous);
        Resources::SetRoot(CASHFALL_ASSET_DIR);
    }
    // Peak of the output over `seconds` of frames.
    int Frames(float seconds) {
        int peak = 0;
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
            peak = std::max(peak, testaudio::Peak(output->Render(static_cast<int>(kFrame * kRate))));
            runtime.Frame(kFrame);
        }
        return peak;
    }

    testsupport::TempFolder dir;
    Runtime runtime;
    std::shared_ptr<OpenAlOutput> output;
    std::shared_ptr<AudioOutput> previous;
    SoundManager* m = nullptr;
};

TEST_F(SoundManagerOutputTest, EffectSoundsWhileItsChannelPlaysAndIsSilentAfterItStops) {
    int channel = m->PlaySe("tone");
    ASSERT_EQ(channel, 0);
    Resources::WaitForLoads();
    runtime.Frame(kFrame);
    EXPECT_GT(Frames(0.3f), 8000) << "the clip sounds";
    Frames(0.3f);
    // The channel noticed the end by itself; nothing sounds any more.
    EXPECT_EQ(m->PlaySe("tone", 0, false, false), 0) << "channel 0 is free again";
    m->StopSe(0);
    Frames(0.06f);
    EXPECT_LE(Frames(0.5f), 2);
}

// Loaded clips' samples reach the output ahead of their first play, one clip a frame (each copy
// holds up its frame), and the play starts from that copy.
TEST_F(SoundManagerOutputTest, LoadedClipsGoToTheOutputOneAFrameAheadOfTheirPlay) {
    testaudio::WriteWav(dir.Path() / "other.wav", 0.5, kRate);
    m->Preload("tone");
    m->Preload("other");
    Resources::WaitForLoads();
    auto& cache = soundtest::Access::Cache(*m);
    const auto tone = cache.Load("tone", false), other = cache.Load("other", false);
    const auto prepared = [&] {
        int n = 0;
        for (const auto& clip : {tone, other}) n += clip->AudioClip() && clip->AudioClip()->Backend() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(prepared(), 0);
    runtime.Frame(kFrame);
    EXPECT_EQ(prepared(), 1);
    runtime.Frame(kFrame);
    EXPECT_EQ(prepared(), 2);
    const platform::AudioClip::BackendData* copy = other->AudioClip()->Backend();
    EXPECT_EQ(m->PlaySe("other"), 0);
    EXPECT_GT(Frames(0.2f), 8000);
    EXPECT_EQ(other->AudioClip()->Backend(), copy) << "the play used the copy made ahead";
}

TEST_F(SoundManagerOutputTest, MusicFadesOutToSilence) {
    m->PlayBgm("tone", -6);
    Resources::WaitForLoads();
    runtime.Frame(kFrame);
    int full = Frames(0.2f);
    EXPECT_NEAR(full, 16383 * SoundManager::FromDecibel(-6), 600);
    EXPECT_TRUE(m->BgmLooping());
    m->StopBgm(1.0f);
    Frames(0.5f);
    int half = Frames(0.1f);
    EXPECT_LT(half, full / 4) << "about -40 dB below -6 dB half-way";
    EXPECT_GT(half, 0);
    Frames(0.5f);
    EXPECT_FALSE(m->BgmPlaying());
    EXPECT_LE(Frames(0.5f), 2);
}

// A clip without samples never moves its source off position 0; it must still end, or the music
// queued behind it would wait for ever.
TEST_F(SoundManagerOutputTest, MusicQueuedBehindAClipWithoutSamplesStarts) {
    m->PlayBgm("empty", 0, false);
    Resources::WaitForLoads();
    runtime.Frame(kFrame);
    m->ReserveBgm("tone");
    Resources::WaitForLoads();
    EXPECT_GT(Frames(0.3f), 8000) << "the queued track sounds";
    ASSERT_TRUE(m->BgmName());
    EXPECT_EQ(*m->BgmName(), "tone");
}

}  // namespace
