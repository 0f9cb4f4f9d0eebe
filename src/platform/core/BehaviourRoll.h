#pragma once
#include <cstddef>
#include <vector>

#include "platform/core/Behaviour.h"

namespace platform {

// The behaviours one of the runtime's frame passes visits, in the order they joined. Leaving
// clears the slot at once, so a pass may go on over it; the list closes up, keeping the order,
// once at least half of it is empty.
class BehaviourRoll {
public:
    explicit BehaviourRoll(Behaviour::Roll which) : _which(which) {}

    void Add(Behaviour& b);
    void Remove(Behaviour& b);
    // Slots, some of them empty (null); a pass takes the size once and walks up to it.
    size_t Size() const { return _items.size(); }
    Behaviour* At(size_t i) const { return _items[i]; }
    void Compact();

private:
    Behaviour::Roll _which;
    std::vector<Behaviour*> _items;
    size_t _empty = 0;
};

}  // namespace platform
