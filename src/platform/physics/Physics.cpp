/*
 * Static entry point to 3D physics: queries and stepping are passed to the physics world of a
 * scene, and queries that name no scene use the main one. The layer matrix and gravity belong to
 * the current runtime, so they are not set per scene. Matrix changes also raise a version number,
 * by which a reader can tell that masks it took earlier are out of date.
 */
#include "platform/physics/Physics.h"

#include <array>

#include "platform/core/Layers.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace platform {

namespace {

// The run's layer matrix and gravity.
struct Settings : RuntimeSettings {
    std::array<unsigned, Layers::kMax> matrix;
    Vec3 gravity{0, -9.81f, 0};
    unsigned version = 1;
    // All bits set: every layer meets every layer, itself included, until told otherwise.
    Settings() { matrix.fill(~0u); }
};

Settings& Current() { return Runtime::Current().Settings<Settings>(); }

bool ValidLayer(int l) { return l >= 0 && l < Layers::kMax; }

Scene& SceneOrMain(Scene* scene) { return scene ? *scene : Runtime::Current().MainScene(); }

}  // namespace

int Physics::OverlapSphere(Vec3 center, float radius, Collider** buffer, int capacity, unsigned layerMask,
                           bool includeTriggers, Scene* scene) {
    return PhysicsWorld::Of(SceneOrMain(scene)).OverlapSphere(center, radius, buffer, capacity, layerMask, includeTriggers);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, unsigned layerMask,
                      bool includeTriggers, Scene* scene) {
    return PhysicsWorld::Of(SceneOrMain(scene)).Raycast(origin, direction, maxDistance, layerMask, includeTriggers, hit);
}

Collider* Physics::RaycastScreen(Vec2 screenPoint, unsigned layerMask, bool includeTriggers) {
    Camera* camera = Camera::Main();
    if (!camera) return nullptr;
    // The camera is orthographic: every screen point looks straight along the camera's forward axis.
    Vec3 origin = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
    Vec3 forward = camera->Object().Rotation() * Vec3{0, 0, 1};
    // The ray runs in the camera's own scene, which need not be the main one.
    Scene* scene = camera->Object().GetScene();
    RaycastHit hit;
    // Null thus means either no main camera or no hit within 1e6 units.
    if (!Raycast(origin, forward, hit, 1e6f, layerMask, includeTriggers, scene)) return nullptr;
    return hit.collider;
}

void Physics::SetLayerCollision(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    Settings& s = Current();
    // One row is enough to detect a change, because both rows are written together and stay
    // symmetric. Turning off 3 and 5 clears bit 5 in row 3 and bit 3 in row 5; doing it again
    // leaves the version alone.
    unsigned before = s.matrix[static_cast<size_t>(a)];
    unsigned bitA = 1u << static_cast<unsigned>(a), bitB = 1u << static_cast<unsigned>(b);
    if (collide) {
        s.matrix[static_cast<size_t>(a)] |= bitB;
        s.matrix[static_cast<size_t>(b)] |= bitA;
    } else {
        s.matrix[static_cast<size_t>(a)] &= ~bitB;
        s.matrix[static_cast<size_t>(b)] &= ~bitA;
    }
    if (s.matrix[static_cast<size_t>(a)] != before) ++s.version;
}

bool Physics::LayersCollide(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return (Current().matrix[static_cast<size_t>(a)] >> static_cast<unsigned>(b)) & 1u;
}

void Physics::SetGravity(Vec3 g) {
    Settings& s = Current();
    // Does not raise the version, which counts matrix changes only.
    s.gravity = g;
}

Vec3 Physics::Gravity() { return Current().gravity; }

void Physics::Simulate(Scene& scene, float dt) { PhysicsWorld::Of(scene).Step(dt); }

unsigned Physics::Internal_CollisionMask(int layer) {
    // An invalid layer gets an empty mask and so meets nothing, in line with LayersCollide.
    return ValidLayer(layer) ? Current().matrix[static_cast<size_t>(layer)] : 0u;
}

unsigned Physics::Internal_SettingsVersion() { return Current().version; }

}  // namespace platform
