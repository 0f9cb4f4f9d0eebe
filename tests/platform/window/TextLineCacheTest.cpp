// The text-line cache both painters draw from: one render per line, measures kept, and a byte
// budget that drops the least recently drawn lines but never one drawn in the current frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/window/TextLineCache.h"

namespace {

using platform::TextLineCache;

TEST(TextLineCache, RendersEachLineOnceAndKeysBySizeWeightAndRim) {
    TextLineCache cache;
    cache.BeginFrame();
    TextLineCache::Line& a = cache.Get("$24", 26, true, true);
    ASSERT_TRUE(a.pixels);
    EXPECT_GT(a.width, 0);
    EXPECT_EQ(&cache.Get("$24", 26, true, true), &a);
    cache.Get("$24", 26, true, false);
    cache.Get("$24", 26, false, true);
    cache.Get("$24", 40, true, true);
    EXPECT_EQ(cache.Rendered(), 4u);
    EXPECT_EQ(cache.Lines(), 4u);

    platform::Vec2 m = cache.Measure("$24", 26, true);
    EXPECT_GT(m.x, 0);
    EXPECT_EQ(cache.Measure("$24", 26, true).x, m.x);
    EXPECT_GT(cache.Measure("$24", 40, true).x, m.x) << "a measure is per size";
}

TEST(TextLineCache, StaysWithinItsByteBudgetDroppingTheLeastRecentlyDrawnFirst) {
    TextLineCache probe;
    const size_t one = probe.Get("1000", 30, true, false).bytes;
    // Room for about five lines of this size.
    TextLineCache cache(one * 5 + one / 2);
    for (int frame = 0; frame < 20; ++frame) {
        cache.BeginFrame();
        cache.Get("1000", 30, true, false);  // drawn every frame: never dropped
        cache.Get(std::to_string(2000 + frame), 30, true, false);
        cache.EndFrame();
        EXPECT_LE(cache.Bytes(), cache.Budget()) << "frame " << frame;
    }
    const size_t rendered = cache.Rendered();
    cache.BeginFrame();
    cache.Get("1000", 30, true, false);
    cache.Get("2019", 30, true, false);  // drawn last frame: still there
    EXPECT_EQ(cache.Rendered(), rendered);
    cache.Get("2000", 30, true, false);  // the oldest: dropped long ago
    EXPECT_EQ(cache.Rendered(), rendered + 1);

    // Lines drawn in one frame stay for that frame even beyond the budget.
    cache.BeginFrame();
    for (int i = 0; i < 12; ++i) cache.Get(std::to_string(3000 + i), 30, true, false);
    cache.EndFrame();
    EXPECT_GT(cache.Bytes(), cache.Budget());
    cache.BeginFrame();
    cache.EndFrame();
    EXPECT_LE(cache.Bytes(), cache.Budget());
}

}  // namespace
