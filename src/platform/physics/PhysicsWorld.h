#pragma once
#include <memory>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

class Collider;
template <class World>
class WorldRoster;
class Rigidbody;
struct RaycastHit;

// The 3D physics world of one scene. Bodies and colliders register themselves while they are
// active and enabled; each step first takes over placements that code changed on the objects,
// then simulates, writes the bodies' placements back to their objects and reports new contacts
// and trigger entries to the behaviours involved, ordered by registration.
class PhysicsWorld : public SceneExtension {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Of(Scene& scene) { return scene.Extension<PhysicsWorld>(); }
    Scene& GetScene() const { return _scene; }

    void FixedStep(float dt) override { Step(dt); }
    // One step of `dt` seconds with its callbacks. Not from inside a contact or trigger callback.
    void Step(float dt);
    // Takes over placements, scales and layers that code changed since the last step.
    void SyncFromScene() { TakeOver(0); }

    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    // The collider's shape, trigger flag or centre changed: it is registered anew.
    void ColliderChanged(Collider& collider);
    // The body's mass or kinematic flag changed.
    void BodyChanged(Rigidbody& body);
    void ApplyMaterial(Collider& collider);
    void ApplyGravity(Rigidbody& body);

    int OverlapSphere(Vec3 center, float radius, Collider** buffer, int capacity, unsigned layerMask,
                      bool includeTriggers);
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask, bool includeTriggers,
                 RaycastHit& hit);

    // Number of registered bodies and colliders (for tests and benchmarks).
    int BodyCount() const;
    int ColliderCount() const;
    // Collider pairs with contact points after the last step.
    int ContactPairCount() const;
    // Pairs whose bounds overlap, which the narrowphase looks at.
    int BroadphasePairCount() const;

private:
    friend class WorldRoster<PhysicsWorld>;
    // The parts of a step, in order: what code changed taken over and, with a step's `dragDt`
    // (0 for none), each body's drag applied once its own changes are in (one walk over the
    // bodies for both); the backend's simulation; the moved bodies' placements written back to
    // their objects; the pairs that began to touch, gathered and ordered; and the calls to the
    // behaviours of both sides of each.
    void TakeOver(float dragDt);
    void SyncToScene();
    void CollectContacts();
    void DispatchContacts();
    // Passes bodies and colliders whose objects now belong to another scene to that scene's world.
    void HandOverMoved();
    // Takes the body out of the backend world until the next sync rebuilds it, so that several
    // changes (a body and its colliders joining) cost one rebuild.
    void MarkRebuild(Rigidbody& body);
    void FlushRebuilds();
    void ProvisionalMass(Rigidbody& body);
    void FollowParts(Rigidbody& body, Vec3 bodyPosition, Quat bodyRotation);
    // Rebuilds the body's shape from its solid colliders, its mass and flags, and re-adds it.
    void RebuildBody(Rigidbody& body);

    struct State;
    Scene& _scene;
    std::unique_ptr<State> _s;
};

}  // namespace platform
