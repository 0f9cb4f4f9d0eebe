#pragma once
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/math/Vec2.h"

namespace platform {

class Collider2D;
template <class World>
class WorldRoster;
class Rigidbody2D;

// The 2D physics world of one scene; x and y are the scene's. Bodies and shapes register
// themselves while active and enabled. Each step takes over placements that code changed on
// the objects, simulates, and writes the moving bodies' placements back (z is left as it is).
class PhysicsWorld2D : public SceneExtension {
public:
    explicit PhysicsWorld2D(Scene& scene);
    ~PhysicsWorld2D() override;
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    static PhysicsWorld2D& Of(Scene& scene) { return scene.Extension<PhysicsWorld2D>(); }

    void FixedStep(float dt) override { Step(dt); }
    void Step(float dt);
    void SyncFromScene();

    // Default (0, -9.81).
    void SetGravity(Vec2 g);
    Vec2 Gravity() const;

    void AddBody(Rigidbody2D& body);
    void RemoveBody(Rigidbody2D& body);
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);
    void ColliderChanged(Collider2D& collider);
    // Type, mass, gravity scale or drag changed.
    void BodyChanged(Rigidbody2D& body);
    // Whether the world is inside its step (body types cannot change then).
    bool Locked() const;

    int BodyCount() const;

private:
    friend class WorldRoster<PhysicsWorld2D>;
    // Passes bodies and shapes whose objects now belong to another scene to that scene's world.
    void HandOverMoved();
    void BuildFixtures(Collider2D& collider);
    void ApplyMass(Rigidbody2D& body);

    struct State;
    Scene& _scene;
    std::unique_ptr<State> _s;
};

}  // namespace platform
