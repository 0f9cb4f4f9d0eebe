/*
 * Serves a request from its size class's free list, then from the rest of that class's newest
 * chunk, then from a new chunk. Deallocate only links the slot back into its class. Chunks return
 * to the heap when the pool is destroyed.
 */
#include "platform/physics/SlabPool.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace platform {

namespace {

constexpr std::size_t kFirstChunk = 16 * 1024;
constexpr std::size_t kLargestChunk = 1024 * 1024;

// A slot is a multiple of its alignment, so every slot of a chunk (itself kMaxAlign-aligned) is
// aligned; requests of different alignments that round to one size share a class safely.
std::size_t SlotSize(std::size_t bytes, std::size_t align) {
    // Room for at least a pointer lets a freed slot hold its list link. 100 bytes aligned to 16
    // take 112.
    const std::size_t a = std::max(align, alignof(void*));
    return (std::max(bytes, sizeof(void*)) + a - 1) / a * a;
}

}  // namespace

SlabPool::~SlabPool() {
    // Runs no destructors for objects still in the slots.
    for (std::byte* chunk : _chunks) ::operator delete(chunk, std::align_val_t{kMaxAlign});
}

SlabPool::SizeClass& SlabPool::ClassFor(std::size_t bytes, std::size_t align) {
    assert(align != 0 && (align & (align - 1)) == 0 && align <= kMaxAlign);
    const std::size_t slot = SlotSize(bytes, align);
    for (SizeClass& c : _classes)
        if (c.slot == slot) return c;
    SizeClass& c = _classes.emplace_back();
    c.slot = slot;
    c.chunkBytes = std::max(kFirstChunk, slot);
    return c;
}

void* SlabPool::Allocate(std::size_t bytes, std::size_t align) {
    SizeClass& c = ClassFor(bytes, align);
    if (c.free) {
        FreeSlot* s = c.free;
        c.free = s->next;
        return s;
    }
    // Also true for a new class, where both are null.
    if (c.cursor == c.end) {
        auto* chunk = static_cast<std::byte*>(::operator new(c.chunkBytes, std::align_val_t{kMaxAlign}));
        _chunks.push_back(chunk);
        c.cursor = chunk;
        // Ends on a whole slot so the cursor meets it exactly: 112-byte slots leave 32 of 16384
        // bytes unused.
        c.end = chunk + c.chunkBytes / c.slot * c.slot;
        c.chunkBytes = std::min(kLargestChunk, c.chunkBytes * 2);
    }
    void* p = c.cursor;
    c.cursor += c.slot;
    return p;
}

void SlabPool::Deallocate(void* p, std::size_t bytes, std::size_t align) {
    if (!p) return;
    SizeClass& c = ClassFor(bytes, align);
    // The link overwrites the slot's first bytes, so its object must already be destroyed.
    auto* s = static_cast<FreeSlot*>(p);
    s->next = c.free;
    c.free = s;
}

}  // namespace platform
