/*
 * Exercises the manager as a whole: two music channels used in turn, a pool of effect channels and
 * the clip cache behind them. Tests usually preload their clips, so that requests need not wait
 * for a load, and then advance time by hand through ManualUpdate. Results are read from the
 * manager's public calls, from its channels through Access and from the scripted voices that stand
 * in for audio sources. A voice does not finish by itself: a test has to move its offset and clear
 * its playing flag to end a sound.
 */
#include "Orvane/sound/SoundTestSupport.h"

#include <cmath>
#include <limits>

#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"

using namespace soundtest;
using Orvane::SoundManager;

namespace {

class SoundManagerTest : public SoundTest {
protected:
    // Every clip the tests play, loaded before the test starts so requests start at once.
    void Preloaded(SoundManager& m) {
        m.Preload(std::vector<std::string>{"a", "b", "c", "short", "three", "long"});
        Settle();
        // An update of no time takes in the finished loads without using up any delay or fade.
        m.ManualUpdate(0);
    }
    static void Run(SoundManager& m, float seconds, float step = 0.05f) {
        // The number of steps is rounded, not truncated: 0.45 / 0.05 may come out just under 9 in
        // floating point and must still give nine updates.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / step)); ++i) m.ManualUpdate(step);
    }
    // The scripted source of a playing channel moves off position 0, as a real one does.
    static void Moved(VoiceScript& v) { v.offset = 100; }
};

TEST(SoundManagerDecibels, ConvertBothWays) {
    EXPECT_FLOAT_EQ(SoundManager::ToDecibel(1), 0);
    // Decibels are 20 * log10 of the factor: 0.1 gives 20 * -1 = -20.
    EXPECT_FLOAT_EQ(SoundManager::ToDecibel(0.1f), -20);
    // Zero and negative factors have no finite logarithm. Both give the lowest finite float, so
    // callers get neither minus infinity nor NaN.
    EXPECT_EQ(SoundManager::ToDecibel(0), -std::numeric_limits<float>::max());
    EXPECT_EQ(SoundManager::ToDecibel(-1), -3.4028235e38f);
    EXPECT_FLOAT_EQ(SoundManager::FromDecibel(-20), 0.1f);
    EXPECT_FLOAT_EQ(SoundManager::FromDecibel(0), 1);
    EXPECT_FLOAT_EQ(SoundManager::FromDecibel(SoundManager::ToDecibel(0.37f)), 0.37f);
}

TEST_F(SoundManagerTest, CreatesNamedChannelObjectsAndTracksTheLatestInstance) {
    SoundManager& first = MakeManager(3);
    std::vector<std::string> names;
    for (auto& child : first.Object().Children()) names.push_back(child->Name());
    // The two music channels come before the effect channels, and each channel opens one voice: 2
    // + 3 = 5.
    EXPECT_EQ(names, (std::vector<std::string>{"BgmChannel0", "BgmChannel1", "SeChannel0", "SeChannel1", "SeChannel2"}));
    EXPECT_EQ(output->voices.size(), 5u);
    EXPECT_EQ(SoundManager::Instance(), &first);
    SoundManager& second = MakeManager(0);
    EXPECT_EQ(SoundManager::Instance(), &second);
    // Destroying any manager clears the instance.
    platform::DestroyImmediate(first.Object());
    EXPECT_EQ(SoundManager::Instance(), nullptr);
}

// Scene files set the settings by these names.
TEST_F(SoundManagerTest, EditorFieldsCarryTheSettings) {
    platform::SceneObject& obj = runtime.MainScene().CreateObject("Configured");
    // Kept inactive while the fields are set, so the manager is activated with these values
    // already in place.
    obj.SetActive(false);
    auto& m = obj.AddBehaviour<SoundManager>();
    auto unknown = testsupport::FieldSetter()
                       .Int("seChannelCount", 1)
                       .Float("masterVolume", -3)
                       .Float("bgmVolume", -4)
                       .Float("seVolume", -5)
                       .Bool("muted", false)
                       .String("assetRootPath", "sub")
                       .Float("silenceDb", -20)
                       .Int("clipCacheSize", 0)
                       .Bool("autoUpdate", false)
                       .Apply(m);
    // Names that match no field are returned here, so renaming a setting makes this fail.
    EXPECT_TRUE(unknown.empty());
    obj.SetActive(true);
    EXPECT_FLOAT_EQ(m.MasterVolume(), -3);
    EXPECT_FLOAT_EQ(m.BgmVolume(), -4);
    EXPECT_FLOAT_EQ(m.SeVolume(), -5);
    EXPECT_EQ(m.PlaySe("a", -12), SoundManager::NotPlayed) << "-3 - 5 - 12 is at the -20 dB threshold";
    // One decibel more gives -3 - 5 - 11 = -19, just above the threshold. The music offset of -4
    // takes no part in an effect's level.
    EXPECT_EQ(m.PlaySe("a", -11), 0);
    Settle();
    m.ManualUpdate(0);
    EXPECT_FLOAT_EQ(Access::Cache(m).GetClipLength("a"), 2.0f) << "from the root path";
    // The playing channel holds the clip, which is why the cache could keep it until now. Stopping
    // releases it, and the next update evicts it.
    m.StopAllSe();
    m.ManualUpdate(0);
    EXPECT_EQ(Access::Cache(m).Count(), 0) << "a cache size of 0 keeps nothing unheld";
}

// With autoUpdate the manager steps itself on real time, unaffected by the game's time scale.
TEST_F(SoundManagerTest, AutoUpdateAdvancesOnRealTime) {
    SoundManager& m = MakeManager(1, "", true);
    Preloaded(m);
    runtime.SetTimeScale(0);
    // The delay of 0.1 is used up by two frames of 0.05 and the third starts the sound. Scaled
    // time would stand still here and the delay would never run out.
    m.PlaySe("a", 0, false, true, 1, 0.1f);
    runtime.Run(3, 0.05f);
    EXPECT_TRUE(Access::Se(m, 0).Playing());
}

TEST_F(SoundManagerTest, PlayBgmOfTheCurrentTrack) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    m.PlayBgm("a");
    EXPECT_TRUE(m.BgmPlaying());
    EXPECT_TRUE(m.BgmLooping());
    EXPECT_EQ(m.BgmName(), "a");
    m.PlayBgm("a");
    // The first request took channel 0 and made 1 the next one; a repeat of the current track
    // leaves that as it is.
    EXPECT_EQ(Access::NextBgm(m), 1) << "ignored: no switch happened";
    EXPECT_FALSE(Access::Bgm(m, 1).Busy());

    // The last argument, false, lets the current track be requested again. With no overlap the new
    // start waits for the whole fade-out of 0.5 s.
    m.PlayBgm("a", 0, true, 0.5f, 0, 0, false);
    EXPECT_FALSE(Access::Bgm(m, 1).Playing());
    Run(m, 0.45f);
    EXPECT_TRUE(Access::Bgm(m, 0).Playing());
    EXPECT_FALSE(Access::Bgm(m, 1).Playing());
    // The fade ends at about 0.5 s, but the waiting channel starts only at the first update that
    // begins with no delay left, one step later. Two more steps cover both.
    Run(m, 0.1f);
    EXPECT_FALSE(Access::Bgm(m, 0).Playing()) << "faded out";
    EXPECT_TRUE(Access::Bgm(m, 1).Playing());
    EXPECT_EQ(m.BgmName(), "a");
}

TEST_F(SoundManagerTest, OverlapEqualToFadeOutCrossFades) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    m.PlayBgm("a");
    // The start is delayed by the fade-out minus the overlap, here 1 - 1 = 0. The old track falls
    // 80 dB in one second, so it stands at -40 half-way.
    m.PlayBgm("b", 0, true, 1.0f, 0, 1.0f);
    EXPECT_TRUE(Access::Bgm(m, 1).Playing()) << "the new track starts at once";
    Run(m, 0.5f);
    EXPECT_TRUE(Access::Bgm(m, 0).Playing());
    EXPECT_FLOAT_EQ(Access::Bgm(m, 0).Volume(), -40);
    Run(m, 0.5f);
    EXPECT_FALSE(Access::Bgm(m, 0).Playing());
}

TEST_F(SoundManagerTest, NegativeOverlapWithNothingPlayingLeavesAGap) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    // With nothing to fade out, the 0.5 s does not count and the delay is 0 - (-2) = 2 s. Eight
    // updates of 0.25 use it up and the ninth starts the track.
    m.PlayBgm("a", 0, true, 0.5f, 0, -2.0f);
    Run(m, 2.0f, 0.25f);  // steps exact in binary, so the delay runs out exactly
    EXPECT_FALSE(m.BgmPlaying());
    m.ManualUpdate(0.25f);
    EXPECT_TRUE(m.BgmPlaying());
}

TEST_F(SoundManagerTest, ReservedTrackStartsTheUpdateAfterTheCurrentOneEnds) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    m.PlayBgm("short", 0, false);
    m.ReserveBgm("b");
    EXPECT_TRUE(Access::Reserved(m));
    EXPECT_EQ(m.BgmName(), "b");
    EXPECT_FALSE(m.BgmLooping()) << "the current channel holds the queued track, not yet playing";
    // Without this the channel would take the stopped source for one that has not begun yet, and
    // the end would go unnoticed.
    Moved(BgmVoice(0));
    Run(m, 1.0f);
    EXPECT_FALSE(Access::Bgm(m, 1).Playing());
    BgmVoice(0).playing = false;  // the first track ends
    // This update sees the end and lets the queued channel go; that channel then starts in its own
    // next update.
    m.ManualUpdate(0.05f);
    EXPECT_FALSE(Access::Reserved(m));
    EXPECT_FALSE(Access::Bgm(m, 1).Playing());
    m.ManualUpdate(0.05f);
    EXPECT_TRUE(Access::Bgm(m, 1).Playing());
    EXPECT_TRUE(m.BgmLooping());
}

TEST_F(SoundManagerTest, ReservedTrackWaitsForALoopingOneForever) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    m.PlayBgm("a");
    m.ReserveBgm("b");
    Moved(BgmVoice(0));
    // A looping source does not stop, so none of these 600 updates finds an end that would free
    // the queue.
    Run(m, 30.0f);
    EXPECT_TRUE(Access::Reserved(m));
    EXPECT_TRUE(Access::Bgm(m, 0).Playing());
    EXPECT_FALSE(Access::Bgm(m, 1).Playing());
}

TEST_F(SoundManagerTest, ReserveWithNothingPlayingStartsOnTheSecondUpdate) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    // Goes through the same two steps as a queue behind a finished track: one update clears the
    // reservation, the next one starts the sound.
    m.ReserveBgm("a");
    m.ManualUpdate(0.05f);
    EXPECT_FALSE(m.BgmPlaying());
    m.ManualUpdate(0.05f);
    EXPECT_TRUE(m.BgmPlaying());
}

// A music request clears a waiting reservation: the held channel keeps a fade-out that cannot
// run while it is paused, and the new track cuts the one still playing on the other channel.
TEST_F(SoundManagerTest, MusicRequestDuringAReservation) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    m.PlayBgm("a");
    m.ReserveBgm("b");
    // Channel 1 is current and holds the waiting b, so c has to go to channel 0, where a still
    // plays. It also waits 0.5 s for the fade-out of b, although b makes no sound.
    m.PlayBgm("c");
    EXPECT_FALSE(Access::Reserved(m));
    EXPECT_FALSE(Access::Bgm(m, 0).Playing()) << "a is cut at once";
    Run(m, 0.55f);
    EXPECT_TRUE(Access::Bgm(m, 0).Playing());
    EXPECT_EQ(*Access::Bgm(m, 0).ClipName(), "c");
    EXPECT_TRUE(Access::Bgm(m, 1).Busy());
    EXPECT_FALSE(Access::Bgm(m, 1).Playing());
    EXPECT_EQ(BgmVoice(1).plays, 0);
    // The turn is back at channel 1, so this request replaces b, which was still held there and
    // never played.
    m.PlayBgm("long");
    EXPECT_EQ(*Access::Bgm(m, 1).ClipName(), "long");
    Run(m, 0.55f);
    EXPECT_TRUE(Access::Bgm(m, 1).Playing());
}

TEST_F(SoundManagerTest, ThirdTrackDuringACrossFadeCutsTheOldest) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    m.PlayBgm("a");
    m.PlayBgm("b", 0, true, 1.0f, 0, 1.0f);
    m.ManualUpdate(0.1f);
    // Music has just two channels. The next in turn is 0, where a is only 0.1 s into its fade of 1
    // s, so a gives way at once while b gets its own fade-out.
    m.PlayBgm("c");
    EXPECT_FALSE(Access::Bgm(m, 0).Playing()) << "a is cut";
    EXPECT_TRUE(Access::Bgm(m, 1).Playing()) << "b fades out";
    Run(m, 0.55f);
    EXPECT_EQ(*Access::Bgm(m, 0).ClipName(), "c");
    EXPECT_TRUE(Access::Bgm(m, 0).Playing());
    EXPECT_FALSE(Access::Bgm(m, 1).Playing());
}

TEST_F(SoundManagerTest, StopBgmFadesTheCurrentTrackAndSwitchesChannel) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    m.StopBgm();
    EXPECT_EQ(Access::NextBgm(m), 0) << "nothing to stop: no switch";
    m.PlayBgm("a");
    m.StopBgm(1.0f);
    // The name comes from the current channel, which is now the empty one. BgmPlaying looks at
    // both channels, so it stays true while the old track fades.
    EXPECT_EQ(m.BgmName(), std::nullopt);
    Run(m, 0.5f);
    EXPECT_TRUE(m.BgmPlaying());
    Run(m, 0.5f);
    EXPECT_FALSE(m.BgmPlaying());
}

TEST_F(SoundManagerTest, EffectTakesTheChannelThatEndsFirstAndNeverALoopingOne) {
    SoundManager& m = MakeManager(4);
    Preloaded(m);
    const char* clips[] = {"long", "three", "short", "a"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.PlaySe(clips[i]), i);
    // All four channels are busy, so the one with the earliest estimated end is taken: channel 2,
    // whose clip is the shortest.
    EXPECT_EQ(m.PlaySe("b"), 2);
    EXPECT_EQ(*Access::Se(m, 2).ClipName(), "b");
    EXPECT_EQ(SeVoice(2).clip->Name(), "b");

    m.StopAllSe();
    // The channels are free at once, with no update in between, so the loops take 0 to 3 again. A
    // looping sound has no estimated end, which leaves no channel to take over.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.PlaySe(clips[i], 0, true), i);
    EXPECT_EQ(m.PlaySe("b"), SoundManager::NotPlayed);
    m.StopAllLoopSe();
    EXPECT_EQ(m.PlaySe("b"), 0);
}

TEST_F(SoundManagerTest, SameEffectReusesItsChannelUnlessStopSameIsOff) {
    SoundManager& m = MakeManager(4);
    Preloaded(m);
    m.PlaySe("b");
    m.PlaySe("c");
    EXPECT_EQ(m.PlaySe("a"), 2);
    m.StopSe(0);
    m.ManualUpdate(0.016f);
    EXPECT_FALSE(Access::Se(m, 0).Busy());
    // Channel 0 is free, but a channel already playing the same clip is preferred. With the last
    // argument false that search is left out and the free channel 0 is used.
    EXPECT_EQ(m.PlaySe("a"), 2);
    EXPECT_EQ(SeVoice(2).plays, 2);
    EXPECT_EQ(m.PlaySe("a", 0, false, false), 0);
}

TEST_F(SoundManagerTest, RefusedEffectRequestsReturnTheSentinel) {
    SoundManager& none = MakeManager(0);
    Preloaded(none);
    EXPECT_EQ(none.PlaySe("a"), SoundManager::NotPlayed);
    SoundManager& m = MakeManager(2);
    Preloaded(m);
    EXPECT_EQ(m.PlaySe("a", -80), SoundManager::NotPlayed) << "at the silence threshold";
    // With one argument this sets the offset for all effects: -80 + 10 = -70, above the threshold
    // of -80. The form with two arguments sets a single channel.
    m.SetSeVolume(10);
    EXPECT_EQ(m.PlaySe("a", -80), 0) << "the offsets lift it above";
    m.SetMuted(true);
    EXPECT_EQ(m.PlaySe("b"), SoundManager::NotPlayed);
    m.PlayBgm("b");
    m.ReserveBgm("c");
    EXPECT_FALSE(m.BgmPlaying());
}

TEST_F(SoundManagerTest, MutingRefusesNewMusicButLeavesPlayingMusicOn) {
    SoundManager& m = MakeManager();
    Preloaded(m);
    m.PlayBgm("a");
    // Muting is checked when a sound is requested, not while one plays. A refused request leaves
    // the current track and its name untouched.
    m.SetMuted(true);
    Run(m, 1.0f);
    EXPECT_TRUE(m.BgmPlaying());
    m.PlayBgm("b");
    EXPECT_EQ(m.BgmName(), "a");
}

TEST_F(SoundManagerTest, StoppingEffectsByIndexNameAndAll) {
    SoundManager& m = MakeManager(4);
    Preloaded(m);
    m.PlaySe("a");
    m.PlaySe("b");
    m.PlaySe("long", 0, true);
    // Indexes outside the pool of four, on either side, are ignored.
    m.StopSe(7);
    m.StopSe(-1);
    m.StopSe("b", 1.0f);
    // Only b fades, by 80 dB per second: -40 after this update and silent after the next, which
    // frees its channel.
    m.ManualUpdate(0.5f);
    EXPECT_TRUE(Access::Se(m, 1).Playing());
    EXPECT_FLOAT_EQ(Access::Se(m, 1).Volume(), -40);
    m.ManualUpdate(0.5f);
    EXPECT_FALSE(Access::Se(m, 1).Busy());
    EXPECT_TRUE(Access::Se(m, 0).Playing());

    m.PlayBgm("long");
    // Effects end within the call, while the music fades for 0.5 s: still playing after 0.25 s,
    // gone after another 0.25 s.
    m.StopAll();
    EXPECT_FALSE(Access::Se(m, 0).Busy());
    EXPECT_FALSE(Access::Se(m, 2).Busy());
    Run(m, 0.25f);
    EXPECT_TRUE(m.BgmPlaying());
    Run(m, 0.25f);
    EXPECT_FALSE(m.BgmPlaying());

    m.PlayBgm("a");
    // With true the music has no fade either, but its stop is still carried out by the next
    // update.
    m.StopAll(true);
    EXPECT_TRUE(m.BgmPlaying());
    m.ManualUpdate(0.016f);
    EXPECT_FALSE(m.BgmPlaying());
}

TEST_F(SoundManagerTest, EffectPitchAndVolumeByChannel) {
    SoundManager& m = MakeManager(2);
    Preloaded(m);
    int i = m.PlaySe("long", -6, false, true, 1.25f);
    EXPECT_FLOAT_EQ(SeVoice(i).pitch, 1.25f);
    // Pitch reaches the source within the call; the volume below needs an update first. The new
    // volume replaces the -6 of the request and is not added to it.
    m.SetSePitch(i, 0.5f);
    m.SetSePitch(5, 3.0f);
    EXPECT_FLOAT_EQ(SeVoice(i).pitch, 0.5f);
    m.SetSeVolume(i, -12);
    m.ManualUpdate(0.016f);
    EXPECT_FLOAT_EQ(SeVoice(i).gain, SoundManager::FromDecibel(-12));
}

TEST_F(SoundManagerTest, LoadingQueriesAndPreloadsGoThroughTheCache) {
    SlowGate::Get().Close();
    SoundManager& m = MakeManager(1, "", false);
    m.Preload("slow");
    m.Preload(std::vector<std::string>{"a"});
    EXPECT_TRUE(m.IsClipLoading("slow"));
    EXPECT_FALSE(m.IsClipLoading("never requested"));
    EXPECT_TRUE(m.IsAnyClipLoading({"x", "slow"}));
    SlowGate::Get().Open();
    Settle();
    m.ManualUpdate(0);
    EXPECT_FALSE(m.IsAnyClipLoading({"a", "slow"}));
    // Asking about unknown names creates no entries: only the two preloaded clips are counted.
    EXPECT_EQ(Access::Cache(m).Count(), 2);
    m.UnloadUnused();
    EXPECT_EQ(Access::Cache(m).Count(), 0) << "preloading holds nothing";
}

// After Dispose the channel objects go with the frame and every operation is a quiet no-op.
TEST_F(SoundManagerTest, DisposedManagerIgnoresCalls) {
    SoundManager& m = MakeManager(2);
    Preloaded(m);
    m.PlaySe("long", 0, true);
    m.PlayBgm("a");
    // Taken before Dispose, so the audio clip can still be examined after the cache has let it go.
    auto samples = Access::Cache(m).Load("a", false)->AudioClip();
    // Both voices fall silent within this call, with no update needed.
    m.Dispose();
    EXPECT_FALSE(SeVoice(0).playing);
    EXPECT_FALSE(BgmVoice(0).playing);
    EXPECT_TRUE(samples->Released());
    EXPECT_EQ(m.PlaySe("a"), SoundManager::NotPlayed);
    m.PlayBgm("b");
    m.StopAll();
    m.ManualUpdate(0.1f);
    EXPECT_FALSE(m.BgmPlaying());
    runtime.Run(1);
    EXPECT_EQ(m.Object().ChildCount(), 0u);
}

}  // namespace
