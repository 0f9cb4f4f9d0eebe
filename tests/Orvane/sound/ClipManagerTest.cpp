/*
 * Drives a clip cache directly, with no manager or channels around it, to check how clips are
 * shared, evicted, unloaded and kept after a failed load. A load completes in two steps: Settle
 * waits for the loader, and the ManualUpdate after it lets the cache take in the result and evict
 * down to its size. The tests keep that order before they read lengths, errors or counts. Refer
 * and Release play the part of a channel that holds a clip.
 */
#include "Orvane/sound/SoundTestSupport.h"

#include "platform/core/Log.h"

using namespace soundtest;
using platform::LogCapture;
using platform::LogLevel;

namespace {

class ClipManagerTest : public SoundTest {
protected:
    // Loads each name, waits for the loads and lets the cache notice them.
    void LoadAll(ClipManager& cache, std::initializer_list<const char*> names) {
        // The order of the names matters: the last one becomes the most recently requested. With
        // room for 2, the list a, b, c loses a.
        for (const char* n : names) cache.Load(n, false);
        Settle();
        cache.ManualUpdate(0.016f);
    }
    // Asks without calling Load, which would create an entry or count as a new request and so
    // change the eviction order. A finished clip of length 0, such as a failed one, reads as not
    // cached.
    static bool Cached(ClipManager& cache, const char* name) { return cache.GetClipLength(name) > 0 || cache.IsLoading(name); }
};

TEST_F(ClipManagerTest, RepeatedLoadsShareOneClipAndOneRequest) {
    ClipManager cache("", 32);
    auto first = cache.Load("a", true);
    // The second argument differs from the first call, yet the name alone decides which clip is
    // returned.
    auto second = cache.Load("a", false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_TRUE(first->Loading());
    EXPECT_EQ(first->ReferenceCount(), 0) << "loading never refers";
    Settle();
    cache.ManualUpdate(0);
    EXPECT_FALSE(first->Loading());
    EXPECT_FLOAT_EQ(first->Length(), 1.0f);
    EXPECT_EQ(first->AudioClip()->TypeName(), "AudioClip");
}

TEST_F(ClipManagerTest, RootPathPrefixesTheResourcePath) {
    // Both roots hold a clip called a, with different lengths, so the length tells which one was
    // loaded.
    struct Case {
        const char* root;
        float length;
    } cases[] = {{"", 1.0f}, {"sub", 2.0f}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.root);
        ClipManager cache(c.root, 32);
        LoadAll(cache, {"a"});
        EXPECT_FLOAT_EQ(cache.GetClipLength("a"), c.length);
    }
}

// Eviction removes the least recently requested clip that no channel holds and that has finished.
TEST_F(ClipManagerTest, EvictsOldestUnheldFinishedClipsWhileOverSize) {
    {
        ClipManager cache("", 2);
        LoadAll(cache, {"a", "b", "c"});
        EXPECT_EQ(cache.Count(), 2);
        EXPECT_FALSE(Cached(cache, "a"));
        EXPECT_TRUE(Cached(cache, "b") && Cached(cache, "c"));
    }
    {
        ClipManager cache("", 2);
        // Three clips exceed the size of 2. The oldest, a, is held, so the next oldest, b, goes
        // instead.
        cache.Load("a", false)->Refer();
        LoadAll(cache, {"b", "c"});
        EXPECT_TRUE(Cached(cache, "a") && Cached(cache, "c"));
        EXPECT_FALSE(Cached(cache, "b"));
    }
    {
        // A new request moves a clip to the head, away from eviction.
        ClipManager cache("", 2);
        LoadAll(cache, {"a", "b"});
        // From newest to oldest the order is now c, a, b, so b goes although a was loaded before
        // it.
        LoadAll(cache, {"a", "c"});
        EXPECT_TRUE(Cached(cache, "a") && Cached(cache, "c"));
        EXPECT_FALSE(Cached(cache, "b"));
    }
    {
        ClipManager cache("", 0);
        // The size is a goal, not a hard limit: a held clip stays even when the size is 0.
        cache.Load("a", false)->Refer();
        LoadAll(cache, {"b", "c"});
        EXPECT_EQ(cache.Count(), 1);
        EXPECT_TRUE(Cached(cache, "a"));
    }
}

TEST_F(ClipManagerTest, HeldAndLoadingClipsLetTheCacheGrowUntilReleased) {
    SlowGate::Get().Close();
    ClipManager cache("", 1);
    auto slow = cache.Load("slow", false);
    auto a = cache.Load("a", false);
    a->Refer();
    auto b = cache.Load("b", false);
    b->Refer();
    cache.ManualUpdate(0);
    EXPECT_EQ(cache.Count(), 3);
    a->Release();
    b->Release();
    cache.ManualUpdate(0);
    EXPECT_EQ(cache.Count(), 3) << "a and b wait behind the slow load on the loader";
    SlowGate::Get().Open();
    Settle();
    cache.ManualUpdate(0);
    // All three clips are now finished and unheld, so this one update evicts two of them, slow and
    // a.
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_TRUE(Cached(cache, "b")) << "the most recently requested clip stays";
}

// Unloading frees the decoded samples through the resource store.
TEST_F(ClipManagerTest, UnloadUnusedSparesHeldAndLoadingClipsAndFreesTheRest) {
    SlowGate::Get().Close();
    ClipManager cache("", 32);
    auto a = cache.Load("a", false);
    auto b = cache.Load("b", false);
    b->Refer();
    Settle();
    cache.ManualUpdate(0);
    // Requested after Settle, so a and b are finished while this load is still held back by the
    // gate.
    auto slow = cache.Load("slow", false);
    // Sharing ownership of the audio clip does not protect its samples: unloading empties them,
    // while the object itself stays readable for the checks below.
    std::shared_ptr<platform::AudioClip> samplesOfA = a->AudioClip();
    cache.UnloadUnused();
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_FALSE(Cached(cache, "a"));
    EXPECT_TRUE(samplesOfA->Released());
    EXPECT_TRUE(samplesOfA->Samples().empty());
    EXPECT_NE(a->AudioClip(), nullptr) << "a disposed clip keeps its fields";
    EXPECT_TRUE(slow->Loading());
    EXPECT_FALSE(b->AudioClip()->Released());
}

TEST_F(ClipManagerTest, TryUnloadDropsOneReferenceEvenBelowZero) {
    ClipManager cache("", 32);
    auto held = cache.Load("a", false);
    held->Refer();
    held->Refer();
    LoadAll(cache, {"b"});
    auto unheld = cache.Load("b", false);
    // The reference is dropped first and the clip is unloaded if none is left: a goes from 2 to 1
    // and stays, b goes from 0 to -1 and is removed.
    cache.TryUnload("a");
    EXPECT_EQ(held->ReferenceCount(), 1);
    EXPECT_TRUE(Cached(cache, "a"));
    cache.TryUnload("b");
    EXPECT_EQ(unheld->ReferenceCount(), -1);
    EXPECT_FALSE(Cached(cache, "b"));
    EXPECT_TRUE(unheld->AudioClip()->Released());
    cache.TryUnload("nothing");
    EXPECT_EQ(cache.Count(), 1);
}

TEST_F(ClipManagerTest, FailedLoadsKeepTheirErrorLoggedOnceAndAreEvictedLikeLoaded) {
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {{"missing", "can't load asset name=missing"}, {"data", "the asset is not AudioClip type=TextAsset"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ClipManager cache("", 32);
        auto clip = cache.Load(c.name, false);
        Settle();
        cache.ManualUpdate(0);
        // A second update shows that the error is logged when the failure is noticed, not on each
        // pass.
        cache.ManualUpdate(0);
        ASSERT_NE(clip->Exception(), nullptr);
        EXPECT_STREQ(clip->Exception()->what(), c.error);
        EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1);
        EXPECT_FALSE(clip->Loading());
        EXPECT_EQ(clip->Length(), 0.0f);
        EXPECT_EQ(cache.Load(c.name, false), clip) << "a failed name is not tried again while cached";
        cache.UnloadUnused();
        EXPECT_EQ(cache.Count(), 0);
        auto retry = cache.Load(c.name, false);
        // The old clip is still owned here, so its address cannot be reused and the comparison is
        // reliable.
        EXPECT_NE(retry, clip);
        EXPECT_TRUE(retry->Loading());
    }
}

TEST_F(ClipManagerTest, DisposeUnloadsEverythingAndEmptiesTheCache) {
    ClipManager cache("", 32);
    auto a = cache.Load("a", false);
    a->Refer();
    // The wait inside covers a as well, so its samples exist when they are fetched below.
    LoadAll(cache, {"b"});
    auto samples = a->AudioClip();
    // Unlike UnloadUnused, this ignores references: a is still held once and is released all the
    // same.
    cache.Dispose();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_TRUE(samples->Released());
    EXPECT_EQ(a->Name(), "a");
}

}  // namespace
