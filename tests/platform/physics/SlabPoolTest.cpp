#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/physics/SlabPool.h"

using namespace platform;

namespace {

struct Request {
    std::size_t bytes;
    std::size_t align;
};

// Sizes like the physics world's (a body, a shape slot, a proxy) and odd ones that round into
// the same classes with different alignments.
const Request kRequests[] = {{664, 16}, {72, 16}, {120, 8}, {24, 8}, {24, 16}, {1, 1}, {40, 16}, {48, 8}};

}  // namespace

// Thousands of live slots of mixed sizes: each aligned, none overlapping another (each is filled
// with its own byte and read back after all are filled), and a pool dies with slots still out.
TEST(SlabPool, SlotsOfMixedSizesAreAlignedAndDisjoint) {
    SlabPool pool;
    struct Live {
        std::byte* p;
        Request r;
        unsigned char mark;
    };
    std::vector<Live> live;
    for (std::size_t i = 0; i < 6000; ++i) {
        const Request r = kRequests[i % std::size(kRequests)];
        auto* p = static_cast<std::byte*>(pool.Allocate(r.bytes, r.align));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % r.align, 0u) << r.bytes << " bytes";
        const auto mark = static_cast<unsigned char>(i % 251);
        std::memset(p, mark, r.bytes);
        live.push_back({p, r, mark});
    }
    for (const Live& l : live)
        for (std::size_t b = 0; b < l.r.bytes; ++b) ASSERT_EQ(static_cast<unsigned char>(l.p[b]), l.mark);
    // Half given back, the rest left for the pool's end (the sanitizer build sees a leak or a
    // double free there).
    for (std::size_t i = 0; i < live.size(); i += 2) pool.Deallocate(live[i].p, live[i].r.bytes, live[i].r.align);
}

// A freed slot is the next one handed out for its size, so a world that removes and adds balls
// keeps reusing the same memory instead of growing.
TEST(SlabPool, FreedSlotsAreReusedBeforeNewMemory) {
    SlabPool pool;
    std::set<void*> first;
    std::vector<void*> slots;
    for (int i = 0; i < 500; ++i) slots.push_back(pool.Allocate(664, 16));
    first.insert(slots.begin(), slots.end());
    for (void* p : slots) pool.Deallocate(p, 664, 16);
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(first.count(pool.Allocate(664, 16))) << "allocation " << i;
    // Another size never gets a slot of this one.
    void* other = pool.Allocate(72, 16);
    EXPECT_FALSE(first.count(other));
}
