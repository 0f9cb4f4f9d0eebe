#pragma once
// What the 3D world's source files share: backend conversions, the owners behind backend
// objects, the pair bookkeeping and the world's state. Private to src/platform/physics.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/LayerBroadphase.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsImpl.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldRoster.h"

namespace platform::world3d {

inline btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 Pf(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat Pf(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform Pose(Vec3 p, Quat q) { return btTransform(Bt(q), Bt(p)); }

inline float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
inline float MaxAbs(Vec3 v) { return std::max(std::fabs(v.x), MaxAbs(v.y, v.z)); }

inline PhysicsOwnerKind KindOf(const btCollisionObject* o) { return static_cast<PhysicsOwnerKind>(o->getUserIndex()); }

// The collider behind a backend object and, for a body's compound shape, its child index.
Collider* ColliderAt(const btCollisionObject* o, int index);
// Whether the object's shape is made of several colliders (a body's compound shape).
bool Composite(const btCollisionObject* o);
Rigidbody* OwnerOf(const btCollisionObject* o);

// World placement of the collider's shape: the object's placement moved by the scaled centre.
inline void ShapePose(const Collider& c, Vec3& p, Quat& q) {
    const SceneObject& o = c.Object();
    p = o.TransformPoint(c.Center());
    q = o.Rotation();
}

// Every collider shape takes one slot of this size in its world's pool, whatever its kind.
constexpr size_t kShapeSlot = std::max({sizeof(btSphereShape), sizeof(btBoxShape), sizeof(btCapsuleShape),
                                        sizeof(btCapsuleShapeX), sizeof(btCapsuleShapeZ), sizeof(btCylinderShape),
                                        sizeof(btCylinderShapeX), sizeof(btCylinderShapeZ)});
constexpr size_t kPoolAlign = 16;  // what the backend's own allocator gives its objects

template <class T, class... Args>
PooledShape MakeShape(SlabPool& pool, Args&&... args) {
    static_assert(sizeof(T) <= kShapeSlot && alignof(T) <= kPoolAlign);
    void* slot = pool.Allocate(kShapeSlot, kPoolAlign);
    return PooledShape(new (slot) T(std::forward<Args>(args)...), PooledDelete{&pool});
}

inline PooledBody MakeBody(SlabPool& pool, const btRigidBody::btRigidBodyConstructionInfo& info) {
    static_assert(alignof(btRigidBody) <= kPoolAlign);
    void* slot = pool.Allocate(sizeof(btRigidBody), kPoolAlign);
    return PooledBody(new (slot) btRigidBody(info), PooledDelete{&pool});
}

inline bool SamePose(Vec3 a, Quat qa, Vec3 b, Quat qb) { return a == b && qa == qb; }

// Asks for the cache lines of an object of `bytes` bytes at `p` (null asks for nothing).
inline void Prefetch(const void* p, size_t bytes) {
    if (!p) return;
    const char* c = static_cast<const char*>(p);
    for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(c + off);
}

// What a walk reads of each entry besides the entry and its state: its scene object, the
// object's first child (a ball's label, whose cached placement a move marks stale), the backend
// body of a body.
enum WalkReads : unsigned { kReadsObject = 1, kReadsChild = 2, kReadsBody = 4 };

// A walk over thousands of bodies or colliders waits mostly on memory: each entry leads to
// memory scattered on the heap. These walks ask for what `reads` names a few entries ahead of
// the one visited, each pointer read from memory asked for earlier, so the waits overlap instead
// of adding up. `visit` must not change the list.
template <unsigned reads, class T, class F>
void WalkAhead(const std::vector<T*>& list, F&& visit) {
    constexpr bool object = reads & kReadsObject, child = reads & kReadsChild, body = reads & kReadsBody;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 12 < n) Prefetch(list[i + 12], sizeof(T));
        if (i + 6 < n) {
            const T* e = list[i + 6];
            Prefetch(e->Internal_Impl(), sizeof(*e->Internal_Impl()));
            if (object || child) Prefetch(e->ObjectPtr(), sizeof(SceneObject));
        }
        if (child && i + 4 < n) {
            const auto& children = list[i + 4]->ObjectPtr()->Children();
            if (!children.empty()) __builtin_prefetch(children.data());
        }
        if constexpr (body)
            if (i + 3 < n) {
                // The backend body's placement, flags and velocities lie in its first eight lines.
                Prefetch(list[i + 3]->Internal_Impl()->body.get(), 512);
            }
        if (child && i + 2 < n) {
            const auto& children = list[i + 2]->ObjectPtr()->Children();
            if (!children.empty()) Prefetch(children.front().get(), sizeof(SceneObject));
        }
        visit(*list[i]);
    }
}

inline int Group(int layer) { return static_cast<int>(1u << static_cast<unsigned>(layer)); }
inline int Mask(int layer) { return static_cast<int>(Physics::Internal_CollisionMask(layer)); }

// Layer matrix in the broadphase, and no pairs between two objects that cannot move (static or
// moved by code only) or between parts of one body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

inline uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

struct PairState {
    uint32_t seen = 0;
    bool touching = false;
};

struct PendingEvent {
    uint64_t key;
    bool trigger;
    Ref<Collider> a, b;  // a has the lower serial
    Vec3 pointOnB, pointOnA, normalOnB;
};

}  // namespace platform::world3d

namespace platform {

struct PhysicsWorld::State {
    // First member, so it goes last: the bodies' and shapes' memory (see PooledDelete).
    SlabPool pool;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<btBroadphaseInterface> broadphase = CreateLayerBroadphase();
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, broadphase.get(), &solver, &config};
    world3d::PairFilter filter;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    std::unordered_map<uint64_t, world3d::PairState> pairs;
    std::vector<world3d::PendingEvent> events;
    std::vector<Rigidbody*> pendingRebuild;
    Vec3 gravity;
    uint32_t nextSerial = 1;
    uint32_t stepStamp = 0;
    unsigned settings = 0;
    bool stepping = false;
    btSphereShape querySphere{1};
    btCollisionObject queryObject;
};

}  // namespace platform
