#pragma once
// Memory for many objects of a few sizes, carved from large chunks: the physics world keeps its
// backend bodies, shapes and broadphase proxies here so that thousands of them lie close together
// instead of among the scene's other objects. Freed slots go back to their size's free list and are
// handed out again first. Not thread-safe: a pool belongs to one world.
#include <cstddef>
#include <vector>

namespace platform {

class SlabPool {
public:
    static constexpr std::size_t kMaxAlign = 16;

    SlabPool() = default;
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;
    ~SlabPool();

    // `align` must be a power of two no larger than kMaxAlign.
    void* Allocate(std::size_t bytes, std::size_t align);
    // Gives back a slot from Allocate with the same size and alignment.
    void Deallocate(void* p, std::size_t bytes, std::size_t align);

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    struct SizeClass {
        std::size_t slot = 0;
        FreeSlot* free = nullptr;
        std::byte* cursor = nullptr;  // the unused rest of the class's newest chunk
        std::byte* end = nullptr;
        std::size_t chunkBytes = 0;  // the next chunk's size; chunks grow as the class is used
    };

    SizeClass& ClassFor(std::size_t bytes, std::size_t align);

    std::vector<SizeClass> _classes;  // a handful: linear search beats hashing
    std::vector<std::byte*> _chunks;
};

}  // namespace platform
