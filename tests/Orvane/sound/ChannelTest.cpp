#include "Orvane/sound/SoundTestSupport.h"

#include "platform/core/Log.h"

using namespace soundtest;
using Orvane::SoundManager;

namespace {

constexpr float kSilence = -80;

// One effect channel of a manager with no offsets, driven through the manager's update.
class ChannelTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        m = &MakeManager(1);
        ch = &Access::Se(*m, 0);
        v = &SeVoice(0);
    }
    std::shared_ptr<Clip> Loaded(const char* name) {
        auto clip = Access::Cache(*m).Load(name, false);
        Settle();
        m->ManualUpdate(0);
        return clip;
    }
    void Request(std::shared_ptr<Clip> clip, float base = 0, bool loop = false, float delay = 0, float fade = 0,
                 bool paused = false, float pitch = 1) {
        ch->RequestPlay(std::move(clip), base, 0, loop, pitch, delay, fade, paused, kSilence, false);
    }
    SoundManager* m = nullptr;
    Channel* ch = nullptr;
    VoiceScript* v = nullptr;
};

TEST_F(ChannelTest, LoadedRequestWithoutDelayStartsWithinTheCall) {
    auto clip = Loaded("a");
    Request(clip, -6, false, 0, 0, false, 1.5f);
    EXPECT_TRUE(ch->Playing());
    EXPECT_EQ(v->plays, 1);
    EXPECT_EQ(v->clip, clip->AudioClip());
    EXPECT_FLOAT_EQ(v->pitch, 1.5f);
    EXPECT_FLOAT_EQ(v->gain, SoundManager::FromDecibel(-6));
    EXPECT_EQ(clip->ReferenceCount(), 1);
    ASSERT_NE(ch->ClipName(), nullptr);
    EXPECT_EQ(*ch->ClipName(), "a");
}

// The delay runs out at the first update that begins with no time left.
TEST_F(ChannelTest, DelayHoldsTheStartForWholeSteps) {
    Request(Loaded("a"), 0, false, 0.1f);
    EXPECT_TRUE(ch->Busy());
    for (int update = 1; update <= 3; ++update) {
        m->ManualUpdate(0.05f);
        EXPECT_EQ(ch->Playing(), update == 3) << "update " << update;
    }
}

TEST_F(ChannelTest, LoadingClipStartsWhenDelayIsOverAndLoadHasArrived) {
    SlowGate::Get().Close();
    Request(Access::Cache(*m).Load("slow", false), 0, false, 1.0f);
    for (int i = 0; i < 4; ++i) m->ManualUpdate(0.5f);
    EXPECT_FALSE(ch->Playing());
    EXPECT_TRUE(ch->Busy());
    SlowGate::Get().Open();
    Settle();
    m->ManualUpdate(0.5f);
    EXPECT_TRUE(ch->Playing());
    EXPECT_EQ(v->plays, 1);
}

TEST_F(ChannelTest, FadeInRisesToTheBaseLevelAndHolds) {
    Request(Loaded("long"), -6, false, 0, 2.0f);
    EXPECT_FLOAT_EQ(ch->Volume(), kSilence);
    EXPECT_FLOAT_EQ(v->gain, SoundManager::FromDecibel(kSilence));
    const float expected[] = {-61.5f, -43, -24.5f, -6, -6, -6};
    for (float level : expected) {
        m->ManualUpdate(0.5f);
        EXPECT_FLOAT_EQ(ch->Volume(), level);
        EXPECT_FLOAT_EQ(v->gain, SoundManager::FromDecibel(level));
    }
}

TEST_F(ChannelTest, FadeOutFallsFromTheBaseLevelThenStopsAndReleases) {
    auto clip = Loaded("long");
    Request(clip, 0, true);
    ch->Stop(1.0f, kSilence);
    const float expected[] = {-20, -40, -60};
    for (float level : expected) {
        m->ManualUpdate(0.25f);
        EXPECT_FLOAT_EQ(ch->Volume(), level);
    }
    EXPECT_TRUE(ch->Playing());
    m->ManualUpdate(0.25f);
    EXPECT_FALSE(ch->Busy());
    EXPECT_FALSE(v->playing);
    EXPECT_EQ(ch->CurrentClip(), nullptr);
    EXPECT_EQ(clip->ReferenceCount(), 0);
}

// The rate comes from the base level, so a quieter channel reaches silence sooner; a duration
// of 0 stops at the next update, even one of no time.
TEST_F(ChannelTest, FadeOutRateComesFromTheBaseLevel) {
    Request(Loaded("long"), 0, true);
    ch->SetVolume(-40);
    ch->Stop(1.0f, kSilence);
    m->ManualUpdate(0.25f);
    EXPECT_FLOAT_EQ(ch->Volume(), -60);
    m->ManualUpdate(0.25f);
    EXPECT_FALSE(ch->Playing());

    Request(Loaded("long"), 0, true);
    ch->Stop(0, kSilence);
    EXPECT_TRUE(ch->Playing());
    m->ManualUpdate(0);
    EXPECT_FALSE(ch->Playing());
}

// A source standing at position 0 has not begun, whatever it says; once it has moved, its
// stopping is the end of the sound.
TEST_F(ChannelTest, EndIsNoticedOnlyAfterTheSourceHasMoved) {
    auto clip = Loaded("short");
    Request(clip);
    v->playing = false;
    m->ManualUpdate(0.016f);
    EXPECT_TRUE(ch->Playing()) << "start-up latency is not an end";
    v->playing = true;
    m->ManualUpdate(0.016f);
    v->offset = 128;
    m->ManualUpdate(0.016f);
    EXPECT_TRUE(ch->Playing());
    v->playing = false;
    v->offset = 0;
    m->ManualUpdate(0.016f);
    EXPECT_FALSE(ch->Playing());
    EXPECT_EQ(clip->ReferenceCount(), 0);

    // A sound shorter than an update stops past 0 without having been seen moving.
    Request(clip);
    v->playing = false;
    v->offset = 4000;
    m->ManualUpdate(0.016f);
    EXPECT_FALSE(ch->Busy());
}

// A clip without samples gives its source nothing to play past position 0; looping or not, the
// channel ends it at the update after the start and lets its clip go.
TEST_F(ChannelTest, ClipWithoutSamplesEndsAtTheNextUpdate) {
    auto clip = Loaded("empty");
    ASSERT_NE(clip->AudioClip(), nullptr);
    ASSERT_EQ(clip->AudioClip()->Frames(), 0);
    for (bool loop : {false, true}) {
        Request(clip, 0, loop);
        EXPECT_TRUE(ch->Playing()) << "loop " << loop;
        m->ManualUpdate(0.016f);
        EXPECT_FALSE(ch->Busy()) << "loop " << loop;
        EXPECT_EQ(clip->ReferenceCount(), 0);
    }
}

TEST_F(ChannelTest, EstimatedEndIgnoresDelayAndPitch) {
    auto before = std::chrono::system_clock::now();
    Request(Loaded("three"), 0, false, 5.0f, 0, false, 2.0f);
    auto after = std::chrono::system_clock::now();
    EXPECT_GE(ch->EstimatedEndTime(), before + std::chrono::seconds(3));
    EXPECT_LE(ch->EstimatedEndTime(), after + std::chrono::seconds(3));

    Request(Loaded("three"), 0, true);
    EXPECT_EQ(ch->EstimatedEndTime(), Channel::TimePoint::max());

    SlowGate::Get().Close();
    before = std::chrono::system_clock::now();
    Request(Access::Cache(*m).Load("slow", false));
    EXPECT_GE(ch->EstimatedEndTime(), before);
    EXPECT_LE(ch->EstimatedEndTime(), std::chrono::system_clock::now()) << "a loading clip has length 0";
}

TEST_F(ChannelTest, PausedRequestWaitsSilentlyAndItsDelayCountsOnlyAfterEndPause) {
    Request(Loaded("a"), 0, false, 0.1f, 0, true);
    for (int i = 0; i < 10; ++i) m->ManualUpdate(0.05f);
    EXPECT_TRUE(ch->Busy());
    EXPECT_FALSE(ch->Playing());
    EXPECT_EQ(v->plays, 0);
    ch->EndPause();
    m->ManualUpdate(0.05f);
    m->ManualUpdate(0.05f);
    EXPECT_FALSE(ch->Playing());
    m->ManualUpdate(0.05f);
    EXPECT_TRUE(ch->Playing());
}

TEST_F(ChannelTest, FailedClipLeavesTheCurrentSoundAlone) {
    platform::LogCapture log;
    auto playing = Loaded("a");
    Request(playing);
    auto failed = Loaded("missing");
    ASSERT_NE(failed->Exception(), nullptr);
    Request(failed);
    EXPECT_TRUE(ch->Playing());
    EXPECT_EQ(*ch->ClipName(), "a");
    EXPECT_EQ(playing->ReferenceCount(), 1);
    EXPECT_EQ(failed->ReferenceCount(), 0);
}

// A clip that fails while the request waits leaves the channel idle, still holding the clip.
TEST_F(ChannelTest, ClipFailingWhileWaitingLeavesChannelIdle) {
    platform::LogCapture log;
    auto missing = Access::Cache(*m).Load("missing", false);
    Request(missing);
    EXPECT_TRUE(ch->Busy());
    Settle();
    m->ManualUpdate(0.016f);
    EXPECT_FALSE(ch->Busy());
    EXPECT_EQ(v->plays, 0);
    EXPECT_EQ(missing->ReferenceCount(), 1);
    EXPECT_TRUE(log.Has(platform::LogLevel::Error, "can't load asset name=missing"));
}

TEST_F(ChannelTest, LoopingKeepsTheLastRequestsFlagAfterStop) {
    Request(Loaded("a"), 0, true);
    EXPECT_TRUE(ch->Looping());
    ch->StopImmediately();
    EXPECT_FALSE(ch->Busy());
    EXPECT_TRUE(ch->Looping());
}

// The source is written only when the level changes; offsets and SetVolume arrive at the next update.
TEST_F(ChannelTest, VolumeReachesTheSourceOnlyWhenItChanges) {
    Request(Loaded("long"), -10, true);
    int writes = v->gainWrites;
    for (int i = 0; i < 5; ++i) m->ManualUpdate(0.016f);
    EXPECT_EQ(v->gainWrites, writes);
    m->SetMasterVolume(-6);
    m->ManualUpdate(0.016f);
    EXPECT_FLOAT_EQ(ch->Volume(), -16);
    EXPECT_FLOAT_EQ(v->gain, SoundManager::FromDecibel(-16));
    m->SetSeVolume(-4, 0);  // a channel index past the pool is ignored
    ch->SetVolume(-20);
    EXPECT_FLOAT_EQ(ch->Volume(), -16);
    m->ManualUpdate(0.016f);
    EXPECT_FLOAT_EQ(ch->Volume(), -26);
    EXPECT_EQ(v->gainWrites, writes + 2);
}

}  // namespace
