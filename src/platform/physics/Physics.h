#pragma once
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace platform {

class Collider;
class Scene;

// The front collider a ray hit.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
};

// Queries and settings of the 3D physics of the main scene (or of a given scene).
class Physics {
public:
    // Colliders overlapping the sphere, on layers in `layerMask` (Layers::Mask), triggers
    // included when asked. Writes at most `capacity` hits into `buffer` from its first entry and
    // returns the number written; entries past that keep what they held. Each collider once.
    static int OverlapSphere(Vec3 center, float radius, Collider** buffer, int capacity, unsigned layerMask,
                             bool includeTriggers = true, Scene* scene = nullptr);
    // The front collider under a screen point (pixels, origin bottom-left) of the main camera;
    // null when nothing is hit or there is no camera.
    static Collider* RaycastScreen(Vec2 screenPoint, unsigned layerMask = ~0u, bool includeTriggers = false);
    // The first collider along the ray from `origin` in `direction` (any length) within
    // `maxDistance` world units. Needs no camera. False, with `hit` left as it was, on a miss.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                        unsigned layerMask = ~0u, bool includeTriggers = false, Scene* scene = nullptr);
    // Whether colliders on layers a and b touch each other (both ways). All pairs do by default.
    static void SetLayerCollision(int a, int b, bool collide);
    static bool LayersCollide(int a, int b);
    // World gravity, for bodies with gravity on. Default (0, -9.81, 0).
    static void SetGravity(Vec3 g);
    static Vec3 Gravity();
    // Steps a scene's 3D world by `dt` now, with its contact and trigger callbacks; for a scene
    // that does not simulate by itself (Scene::SetAutoSimulate(false), the trajectory preview).
    // Not from inside a contact or trigger callback of that scene.
    static void Simulate(Scene& scene, float dt);

    // Layers that `layer` collides with, as a mask; and a counter that rises whenever the
    // collision matrix changes. For the worlds.
    static unsigned Internal_CollisionMask(int layer);
    static unsigned Internal_SettingsVersion();
};

}  // namespace platform
