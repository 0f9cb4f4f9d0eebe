/*
 * Each behaviour stores its own slot index for this roll, so Add can tell a member and Remove can
 * find its slot without a search; Compact must therefore rewrite the index of each pointer it
 * moves.
 */
#include "platform/core/BehaviourRoll.h"

namespace platform {

namespace {
constexpr size_t kNone = static_cast<size_t>(-1);
}

void BehaviourRoll::Add(Behaviour& b) {
    if (b.Internal_RollIndex(_which) != kNone) return;
    b.Internal_SetRollIndex(_which, _items.size());
    _items.push_back(&b);
}

void BehaviourRoll::Remove(Behaviour& b) {
    size_t i = b.Internal_RollIndex(_which);
    if (i < _items.size() && _items[i] == &b) {
        _items[i] = nullptr;
        ++_empty;
    }
    b.Internal_SetRollIndex(_which, kNone);
}

void BehaviourRoll::Compact() {
    // With 100 slots, 63 empty ones change nothing; at 64 the list closes up, as 128 is not below
    // 100.
    if (_empty < 64 || _empty * 2 < _items.size()) return;
    size_t w = 0;
    for (Behaviour* b : _items)
        if (b) {
            b->Internal_SetRollIndex(_which, w);
            _items[w++] = b;
        }
    _items.resize(w);
    _empty = 0;
}

}  // namespace platform
