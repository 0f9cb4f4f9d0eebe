#pragma once
#include <algorithm>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace platform {

// The physics worlds of one kind in a run, and the one way objects that changed scene reach the
// world of their new scene: before a world looks at its objects, every world of its kind passes
// what left its scene on to the new scene's world, once after any object changed scene. The 3D
// and 2D worlds share it.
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

    // Takes the bodies and colliders whose objects left `scene` out of `from` and registers them
    // in their new scene's world; those switched off, or in no scene, stay out.
    template <class Body, class Shape>
    static void PassOn(World& from, const Scene& scene, const std::vector<Body*>& bodies,
                       const std::vector<Shape*>& colliders) {
        std::vector<Shape*> movedColliders;
        std::vector<Body*> movedBodies;
        for (Shape* c : colliders)
            if (c->Object().GetScene() != &scene) movedColliders.push_back(c);
        for (Body* b : bodies)
            if (b->Object().GetScene() != &scene) movedBodies.push_back(b);
        if (movedColliders.empty() && movedBodies.empty()) return;
        for (Shape* c : movedColliders) from.RemoveCollider(*c);
        for (Body* b : movedBodies) from.RemoveBody(*b);
        for (Body* b : movedBodies)
            if (Scene* to = b->Object().GetScene(); to && b->IsActiveAndEnabled()) World::Of(*to).AddBody(*b);
        for (Shape* c : movedColliders)
            if (Scene* to = c->Object().GetScene(); to && c->IsActiveAndEnabled()) World::Of(*to).AddCollider(*c);
    }

    // For a world being torn down: what is still registered although its object went to another
    // scene since the last step. Rejoin, after the teardown, registers it in that scene's world.
    template <class Body, class Shape>
    class Leavers {
    public:
        Leavers(const Scene& scene, const std::vector<Body*>& bodies, const std::vector<Shape*>& colliders) {
            for (Body* b : bodies)
                if (b->Object().GetScene() && b->Object().GetScene() != &scene) _bodies.emplace_back(b);
            for (Shape* c : colliders)
                if (c->Object().GetScene() && c->Object().GetScene() != &scene) _colliders.emplace_back(c);
        }
        void Rejoin() {
            for (auto& r : _bodies)
                if (Body* b = r.Get(); b && b->IsActiveAndEnabled()) World::Of(*b->Object().GetScene()).AddBody(*b);
            for (auto& r : _colliders)
                if (Shape* c = r.Get(); c && c->IsActiveAndEnabled()) World::Of(*c->Object().GetScene()).AddCollider(*c);
        }

    private:
        std::vector<Ref<Body>> _bodies;
        std::vector<Ref<Shape>> _colliders;
    };

private:
    std::vector<World*> _worlds;
    unsigned long _seenMoves = 0;
};

}  // namespace platform
