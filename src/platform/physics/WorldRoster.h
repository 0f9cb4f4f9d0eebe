#pragma once
#include <algorithm>
#include <vector>

#include "platform/core/Runtime.h"

namespace platform {

// The physics worlds of one kind in a run, and the one way objects that changed scene reach the
// world of their new scene: before a world looks at its objects, every world of its kind passes
// what left its scene on to the new scene's world, once after any object changed scene.
template <class World>
class WorldRoster : public RuntimeSettings {
public:
    static WorldRoster& Current() { return Runtime::Current().Settings<WorldRoster>(); }

    void Add(World& world) { _worlds.push_back(&world); }
    void Remove(World& world) { std::erase(_worlds, &world); }

    void HandOverMoved() {
        unsigned long moves = Runtime::Current().SceneMoves();
        if (moves == _seenMoves) return;
        _seenMoves = moves;
        for (World* w : std::vector<World*>(_worlds)) w->HandOverMoved();
    }

private:
    std::vector<World*> _worlds;
    unsigned long _seenMoves = 0;
};

}  // namespace platform
