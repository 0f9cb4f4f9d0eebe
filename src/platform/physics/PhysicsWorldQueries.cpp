/*
 * Finds the colliders that a sphere overlaps and the first one that a ray meets. Both queries call
 * SyncFromScene first, then give Bullet a callback that filters twice: needsCollision drops whole
 * objects by layer, and addSingleResult resolves the exact collider and asks Passes about
 * triggers. The overlap query reuses one sphere and one query object from the world's state, so
 * two of them must not run on the same world at once.
 */
#include "platform/physics/PhysicsWorld.h"
// Overlap and ray queries against the 3D world.

#include "platform/physics/PhysicsWorldState.h"

namespace platform {

using namespace world3d;

namespace {

bool Passes(const Collider* c, int layer, unsigned layerMask, bool includeTriggers) {
    return c && (layerMask & (1u << static_cast<unsigned>(layer))) && (includeTriggers || !c->IsTrigger());
}

// A body answers with its own layer for all its parts, whatever layers their objects have. Both
// needsCollision overrides refuse -1 before it could reach the shift in Passes.
int LayerOf(const btCollisionObject* o) {
    if (KindOf(o) == PhysicsOwnerKind::Body) return static_cast<Rigidbody*>(o->getUserPointer())->Internal_Impl()->layer;
    if (KindOf(o) == PhysicsOwnerKind::Collider) return static_cast<Collider*>(o->getUserPointer())->Internal_Impl()->layer;
    return -1;
}

}  // namespace

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, Collider** buffer, int capacity, unsigned layerMask,
                                bool includeTriggers) {
    if (!buffer || capacity <= 0) return 0;
    SyncFromScene();
    State& s = *_s;
    s.querySphere.setUnscaledRadius(std::max(1e-4f, radius));
    s.queryObject.setWorldTransform(Pose(center, {}));

    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* query;
        unsigned mask;
        bool triggers;
        std::vector<Collider*> hits;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            int layer = LayerOf(o);
            return layer >= 0 && (mask & (1u << static_cast<unsigned>(layer)));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // A point with positive distance is a near miss, not an overlap.
            if (cp.getDistance() > 0) return 0;
            // The query may be on either side of the pair; the index from the other side selects
            // the child of a compound shape.
            bool firstIsQuery = w0->getCollisionObject() == query;
            const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
            Collider* c = ColliderAt(other, firstIsQuery ? i1 : i0);
            // One collider can report several points but may fill only one slot of the buffer.
            if (Passes(c, LayerOf(other), mask, triggers) && std::find(hits.begin(), hits.end(), c) == hits.end())
                hits.push_back(c);
            return 0;
        }
    } cb;
    cb.query = &s.queryObject;
    cb.mask = layerMask;
    cb.triggers = includeTriggers;
    s.world.contactTest(&s.queryObject, cb);

    // Nearest first, so a small buffer keeps what lies under the centre; ties by registration.
    std::vector<std::pair<float, Collider*>> order;
    // Distance runs to the shape's centre, not its surface, so a wide floor can rank behind a
    // small box.
    for (Collider* c : cb.hits) {
        Vec3 p;
        Quat q;
        ShapePose(*c, p, q);
        order.push_back({(p - center).SqrLength(), c});
    }
    std::sort(order.begin(), order.end(), [](auto& x, auto& y) {
        return x.first != y.first ? x.first < y.first : x.second->Internal_Impl()->serial < y.second->Internal_Impl()->serial;
    });
    int n = std::min(capacity, static_cast<int>(order.size()));
    for (int i = 0; i < n; ++i) buffer[i] = order[static_cast<size_t>(i)].second;
    return n;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask, bool includeTriggers,
                           RaycastHit& hit) {
    Vec3 dir = direction.Normalized();
    // The negated comparison also rejects a NaN distance.
    if (dir == Vec3{} || !(maxDistance > 0)) return false;
    SyncFromScene();
    // Keeps the end point finite: an infinite distance times a zero direction component would be
    // NaN.
    maxDistance = std::min(maxDistance, 1e6f);
    btVector3 from = Bt(origin), to = Bt(origin + dir * maxDistance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
        unsigned mask = 0;
        bool triggers = false;
        Collider* best = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            int layer = LayerOf(o);
            return layer >= 0 && (mask & (1u << static_cast<unsigned>(layer)));
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = ColliderAt(r.m_collisionObject, index);
            // Returning the current fraction leaves the ray unshortened, so a skipped trigger does
            // not hide the wall behind it.
            if (!Passes(c, LayerOf(r.m_collisionObject), mask, triggers)) return m_closestHitFraction;
            best = c;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    } cb(from, to);
    cb.mask = layerMask;
    cb.triggers = includeTriggers;
    _s->world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.best) return false;
    hit.collider = cb.best;
    hit.point = Pf(cb.m_hitPointWorld);
    hit.normal = Pf(cb.m_hitNormalWorld);
    // The fraction is relative to the capped length: 0.25 of 20 gives 5.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

}  // namespace platform
