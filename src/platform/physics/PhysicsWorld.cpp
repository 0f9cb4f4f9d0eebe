#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/LayerBroadphase.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsImpl.h"

namespace platform {

namespace {

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 Pf(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat Pf(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(Vec3 p, Quat q) { return btTransform(Bt(q), Bt(p)); }

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
float MaxAbs(Vec3 v) { return std::max(std::fabs(v.x), MaxAbs(v.y, v.z)); }

PhysicsOwnerKind KindOf(const btCollisionObject* o) { return static_cast<PhysicsOwnerKind>(o->getUserIndex()); }

// The collider behind a backend object and, for a body's compound shape, its child index.
Collider* ColliderAt(const btCollisionObject* o, int index) {
    switch (KindOf(o)) {
        case PhysicsOwnerKind::Collider:
            return static_cast<Collider*>(o->getUserPointer());
        case PhysicsOwnerKind::Body: {
            auto* impl = static_cast<Rigidbody*>(o->getUserPointer())->Internal_Impl();
            if (impl->parts.empty()) return nullptr;
            if (!impl->compound) return impl->parts.front();
            return index >= 0 && index < static_cast<int>(impl->parts.size()) ? impl->parts[static_cast<size_t>(index)]
                                                                               : nullptr;
        }
        default:
            return nullptr;
    }
}

// Whether the object's shape is made of several colliders (a body's compound shape).
bool Composite(const btCollisionObject* o) {
    return KindOf(o) == PhysicsOwnerKind::Body && static_cast<Rigidbody*>(o->getUserPointer())->Internal_Impl()->compound;
}

Rigidbody* OwnerOf(const btCollisionObject* o) {
    switch (KindOf(o)) {
        case PhysicsOwnerKind::Collider:
            return static_cast<Collider*>(o->getUserPointer())->Internal_Impl()->owner;
        case PhysicsOwnerKind::Body:
            return static_cast<Rigidbody*>(o->getUserPointer());
        default:
            return nullptr;
    }
}

// Two surfaces meet with the average of their bounciness and of their friction, so a bouncy
// bumper bounces a ball whose own material is plain.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    Collider* a = ColliderAt(w0->getCollisionObject(), index0);
    Collider* b = ColliderAt(w1->getCollisionObject(), index1);
    if (!a || !b) return false;
    PhysicsMaterial ma = a->Material(), mb = b->Material();
    cp.m_combinedRestitution = (ma.bounciness + mb.bounciness) * 0.5f;
    cp.m_combinedFriction = (ma.friction + mb.friction) * 0.5f;
    return true;
}

// Layer matrix in the broadphase, and no pairs between two objects that cannot move (static or
// moved by code only) or between parts of one body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        Rigidbody* b0 = OwnerOf(o0);
        Rigidbody* b1 = OwnerOf(o1);
        if (b0 && b0 == b1) return false;
        // A trigger carried by a body meets static colliders too; other fixed pairs never meet.
        auto carried = [](const btCollisionObject* o, Rigidbody* b) { return b && KindOf(o) == PhysicsOwnerKind::Collider; };
        return !(o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) || carried(o0, b0) ||
               carried(o1, b1);
    }
};

int Group(int layer) { return static_cast<int>(1u << static_cast<unsigned>(layer)); }
int Mask(int layer) { return static_cast<int>(Physics::Internal_CollisionMask(layer)); }

uint64_t PairKey(uint32_t a, uint32_t b) {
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

// Calls `call` on every active behaviour of the collider's object and, when the body sits on
// another object, of the body's object. The behaviours are taken before the first call, since
// a callback may add or remove behaviours.
template <class F>
void ForTargets(Collider& c, F call) {
    SceneObject* objects[2] = {c.ObjectPtr(), nullptr};
    if (Rigidbody* body = c.Internal_Impl()->owner)
        if (body->ObjectPtr() != objects[0]) objects[1] = body->ObjectPtr();
    std::vector<Ref<Behaviour>> targets;
    for (SceneObject* o : objects)
        if (o)
            for (auto& b : o->Behaviours()) targets.emplace_back(b.get());
    for (auto& r : targets) {
        Behaviour* b = r.Get();
        if (b && b->Internal_Created() && b->IsActiveAndEnabled()) call(*b);
    }
}

}  // namespace

struct PhysicsWorld::State {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<btBroadphaseInterface> broadphase = CreateLayerBroadphase();
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, broadphase.get(), &solver, &config};
    PairFilter filter;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    std::unordered_map<uint64_t, PairState> pairs;
    std::vector<PendingEvent> events;
    std::vector<Rigidbody*> pendingRebuild;
    std::vector<SceneObject*> knownRoots;  // the scene's roots at the last sync
    Vec3 gravity;
    uint32_t nextSerial = 1;
    uint32_t stepStamp = 0;
    unsigned settings = 0;
    bool stepping = false;
    btSphereShape querySphere{1};
    btCollisionObject queryObject;
};

PhysicsWorld::PhysicsWorld(Scene& scene) : _scene(scene), _s(std::make_unique<State>()) {
    gContactAddedCallback = CombineMaterials;
    _s->world.getPairCache()->setOverlapFilterCallback(&_s->filter);
    // Static colliders get their bounds refreshed when code moves them, not every step.
    _s->world.setForceUpdateAllAabbs(false);
    _s->gravity = Physics::Gravity();
    _s->world.setGravity(Bt(_s->gravity));
    _s->settings = Physics::Internal_SettingsVersion();
    _s->queryObject.setCollisionShape(&_s->querySphere);
}

PhysicsWorld::~PhysicsWorld() {
    // What is still registered was moved to another scene since the last step (the scene's own
    // objects left when it was torn down): it goes on in that scene's world.
    std::vector<Ref<Rigidbody>> movedBodies;
    std::vector<Ref<Collider>> movedColliders;
    for (Rigidbody* b : _s->bodies)
        if (b->Object().GetScene() && b->Object().GetScene() != &_scene) movedBodies.emplace_back(b);
    for (Collider* c : _s->colliders)
        if (c->Object().GetScene() && c->Object().GetScene() != &_scene) movedColliders.emplace_back(c);
    for (Rigidbody* b : _s->bodies) {
        auto* impl = b->Internal_Impl();
        impl->velocity = Pf(impl->body->getLinearVelocity());
        impl->angularVelocity = Pf(impl->body->getAngularVelocity());
        if (impl->body && impl->body->isInWorld()) _s->world.removeRigidBody(impl->body.get());
        impl->body.reset();
        impl->compound.reset();
        impl->parts.clear();
        impl->followers.clear();
        impl->rebuild = false;
        impl->world = nullptr;
    }
    for (Collider* c : _s->colliders) {
        auto* impl = c->Internal_Impl();
        if (impl->object) _s->world.removeCollisionObject(impl->object.get());
        impl->object.reset();
        impl->shape.reset();
        impl->owner = nullptr;
        impl->inBody = false;
        impl->world = nullptr;
    }
    for (auto& r : movedBodies)
        if (Rigidbody* b = r.Get(); b && b->IsActiveAndEnabled()) Of(*b->Object().GetScene()).AddBody(*b);
    for (auto& r : movedColliders)
        if (Collider* c = r.Get(); c && c->IsActiveAndEnabled()) Of(*c->Object().GetScene()).AddCollider(*c);
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(_s->bodies.size()); }
int PhysicsWorld::ColliderCount() const { return static_cast<int>(_s->colliders.size()); }
int PhysicsWorld::ContactPairCount() const { return static_cast<int>(_s->pairs.size()); }
int PhysicsWorld::BroadphasePairCount() const { return _s->broadphase->getOverlappingPairCache()->getNumOverlappingPairs(); }

namespace {

// The collider's shape for the object's current world scale, in world units.
std::unique_ptr<btCollisionShape> BuildShape(const Collider& c, Vec3 s) {
    auto axisShape = [](int dir, float radius, float height, bool capsule) -> std::unique_ptr<btCollisionShape> {
        if (capsule) {
            float mid = std::max(0.0f, height - 2 * radius);
            if (dir == 0) return std::make_unique<btCapsuleShapeX>(radius, mid);
            if (dir == 2) return std::make_unique<btCapsuleShapeZ>(radius, mid);
            return std::make_unique<btCapsuleShape>(radius, mid);
        }
        float h = height * 0.5f;
        if (dir == 0) return std::make_unique<btCylinderShapeX>(btVector3(h, radius, radius));
        if (dir == 2) return std::make_unique<btCylinderShapeZ>(btVector3(radius, radius, h));
        return std::make_unique<btCylinderShape>(btVector3(radius, h, radius));
    };
    auto across = [&](int dir) { return dir == 0 ? MaxAbs(s.y, s.z) : dir == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y); };
    auto along = [&](int dir) { return std::fabs(dir == 0 ? s.x : dir == 1 ? s.y : s.z); };
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c))
        return std::make_unique<btSphereShape>(std::max(1e-4f, sphere->Radius() * MaxAbs(s)));
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        Vec3 h = Vec3::Scale(box->Size(), s) * 0.5f;
        return std::make_unique<btBoxShape>(btVector3(std::max(1e-4f, std::fabs(h.x)), std::max(1e-4f, std::fabs(h.y)),
                                                      std::max(1e-4f, std::fabs(h.z))));
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        int d = std::clamp(cap->Direction(), 0, 2);
        float r = std::max(1e-4f, cap->Radius() * across(d));
        return axisShape(d, r, std::max(2 * r, cap->Height() * along(d)), true);
    }
    if (auto* cyl = dynamic_cast<const CylinderCollider*>(&c)) {
        int d = std::clamp(cyl->Direction(), 0, 2);
        return axisShape(d, std::max(1e-4f, cyl->Radius() * across(d)), std::max(2e-4f, cyl->Height() * along(d)), false);
    }
    return std::make_unique<btSphereShape>(1e-4f);
}

// World placement of the collider's shape: the object's placement moved by the scaled centre.
void ShapePose(const Collider& c, Vec3& p, Quat& q) {
    const SceneObject& o = c.Object();
    p = o.TransformPoint(c.Center());
    q = o.Rotation();
}

bool SamePose(Vec3 a, Quat qa, Vec3 b, Quat qb) { return a == b && qa == qb; }

}  // namespace

// ---- registration -------------------------------------------------------------------------

namespace {

// The nearest body above (or on) the collider's object that is registered in `world`.
Rigidbody* FindOwner(const Collider& c, const PhysicsWorld* world) {
    for (const SceneObject* o = c.ObjectPtr(); o; o = o->Parent())
        for (auto& b : o->Behaviours())
            if (auto* rb = dynamic_cast<Rigidbody*>(b.get()))
                if (rb->Internal_Impl()->world == world) return rb;
    return nullptr;
}

template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

void PhysicsWorld::AddBody(Rigidbody& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->world) return;
    impl->world = this;
    impl->slot = _s->bodies.size();
    _s->bodies.push_back(&rb);
    SceneObject& o = rb.Object();
    impl->position = o.Position();
    impl->rotation = o.Rotation();
    impl->layer = o.Layer();
    if (!impl->emptyShape) impl->emptyShape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, impl->emptyShape.get());
    impl->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *impl->body;
    body.setUserPointer(&rb);
    body.setUserIndex(static_cast<int>(PhysicsOwnerKind::Body));
    body.setWorldTransform(Pose(impl->position, impl->rotation));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    body.setDamping(0, 0);
    ProvisionalMass(rb);
    if (rb.FreezeZ()) {
        body.setLinearFactor(btVector3(1, 1, 0));
        body.setAngularFactor(btVector3(0, 0, 1));
    }
    // The body's colliders: those below it whose nearest registered body is now this one.
    for (Collider* c : o.GetBehavioursInChildren<Collider>()) {
        auto* ci = c->Internal_Impl();
        if (ci->world != this || FindOwner(*c, this) != &rb) continue;
        RemoveCollider(*c);
        AddCollider(*c);
    }
    MarkRebuild(rb);
    body.setLinearVelocity(Bt(impl->velocity));
    body.setAngularVelocity(Bt(impl->angularVelocity));
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->world != this) return;
    impl->velocity = Pf(impl->body->getLinearVelocity());
    impl->angularVelocity = Pf(impl->body->getAngularVelocity());
    if (impl->body->isInWorld()) _s->world.removeRigidBody(impl->body.get());
    if (impl->rebuild) {
        EraseValue(_s->pendingRebuild, &rb);
        impl->rebuild = false;
    }
    std::vector<Collider*> members = impl->parts;
    members.insert(members.end(), impl->followers.begin(), impl->followers.end());
    // Leave the list first, so that the colliders find the next body up (or none).
    size_t slot = impl->slot;
    _s->bodies[slot] = _s->bodies.back();
    _s->bodies[slot]->Internal_Impl()->slot = slot;
    _s->bodies.pop_back();
    impl->world = nullptr;
    for (Collider* c : members) {
        auto* ci = c->Internal_Impl();
        ci->inBody = false;
        ci->owner = nullptr;
    }
    impl->parts.clear();
    impl->followers.clear();
    impl->body.reset();
    impl->compound.reset();
    // Colliders that go with the body (its object is being switched off or destroyed) are not
    // set up again as static ones only to be taken down a moment later.
    for (Collider* c : members) {
        RemoveCollider(*c);
        if (c->IsActiveAndEnabled() && !c->Object().Internal_Destroying()) AddCollider(*c);
    }
}

void PhysicsWorld::AddCollider(Collider& c) {
    auto* impl = c.Internal_Impl();
    if (impl->world) return;
    impl->world = this;
    impl->serial = _s->nextSerial++;
    impl->slot = _s->colliders.size();
    _s->colliders.push_back(&c);
    SceneObject& o = c.Object();
    impl->layer = o.Layer();
    impl->scale = o.WorldScale();
    impl->shape = BuildShape(c, impl->scale);
    impl->owner = FindOwner(c, this);
    if (impl->owner && !c.IsTrigger()) {
        impl->inBody = true;
        auto* bi = impl->owner->Internal_Impl();
        bi->parts.push_back(&c);
        MarkRebuild(*impl->owner);
        return;
    }
    impl->inBody = false;
    impl->object = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *impl->object;
    obj.setCollisionShape(impl->shape.get());
    obj.setUserPointer(&c);
    obj.setUserIndex(static_cast<int>(PhysicsOwnerKind::Collider));
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A trigger that belongs to a body is carried along with it.
    flags |= impl->owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    obj.setCollisionFlags(flags);
    if (impl->owner) {
        obj.setActivationState(DISABLE_DEACTIVATION);
        impl->owner->Internal_Impl()->followers.push_back(&c);
    } else {
        obj.setActivationState(ISLAND_SLEEPING);
    }
    ShapePose(c, impl->position, impl->rotation);
    obj.setWorldTransform(Pose(impl->position, impl->rotation));
    obj.setRestitution(c.Material().bounciness);
    obj.setFriction(c.Material().friction);
    _s->world.addCollisionObject(&obj, Group(impl->layer), Mask(impl->layer));
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    auto* impl = c.Internal_Impl();
    if (impl->world != this) return;
    size_t slot = impl->slot;
    _s->colliders[slot] = _s->colliders.back();
    _s->colliders[slot]->Internal_Impl()->slot = slot;
    _s->colliders.pop_back();
    impl->world = nullptr;
    Rigidbody* owner = impl->owner;
    bool inBody = impl->inBody;
    impl->owner = nullptr;
    impl->inBody = false;
    if (impl->object) {
        _s->world.removeCollisionObject(impl->object.get());
        impl->object.reset();
    }
    if (owner) {
        auto* bi = owner->Internal_Impl();
        if (inBody) {
            EraseValue(bi->parts, &c);
            MarkRebuild(*owner);  // out of the world before the shape goes
        } else {
            EraseValue(bi->followers, &c);
        }
    }
    impl->shape.reset();
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    if (c.Internal_Impl()->world != this) return;
    RemoveCollider(c);
    AddCollider(c);
}

void PhysicsWorld::BodyChanged(Rigidbody& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->world != this) return;
    if (rb.FreezeZ()) {
        impl->body->setLinearFactor(btVector3(1, 1, 0));
        impl->body->setAngularFactor(btVector3(0, 0, 1));
    } else {
        impl->body->setLinearFactor(btVector3(1, 1, 1));
        impl->body->setAngularFactor(btVector3(1, 1, 1));
    }
    ProvisionalMass(rb);
    MarkRebuild(rb);
}

void PhysicsWorld::ApplyMaterial(Collider& c) {
    auto* impl = c.Internal_Impl();
    if (impl->world != this) return;
    btCollisionObject* o = impl->object.get();
    if (!o && impl->owner && !impl->owner->Internal_Impl()->parts.empty() &&
        impl->owner->Internal_Impl()->parts.front() == &c)
        o = impl->owner->Internal_Impl()->body.get();
    if (!o) return;
    o->setRestitution(c.Material().bounciness);
    o->setFriction(c.Material().friction);
}

void PhysicsWorld::ApplyGravity(Rigidbody& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->world != this || !impl->body) return;
    impl->body->setGravity(rb.UseGravity() ? Bt(Physics::Gravity()) : btVector3(0, 0, 0));
    impl->body->activate(true);
}

void PhysicsWorld::ProvisionalMass(Rigidbody& rb) {
    // Impulses given before the next rebuild already see the body's mass; the rebuild then
    // takes the inertia from the body's shape.
    bool dynamic = !rb.IsKinematic() && rb.Mass() > 0;
    btRigidBody& body = *rb.Internal_Impl()->body;
    body.setMassProps(dynamic ? rb.Mass() : 0, btVector3(1, 1, 1) * (dynamic ? 0.1f * rb.Mass() : 0.0f));
}

void PhysicsWorld::MarkRebuild(Rigidbody& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->body->isInWorld()) _s->world.removeRigidBody(impl->body.get());
    if (impl->rebuild) return;
    impl->rebuild = true;
    _s->pendingRebuild.push_back(&rb);
}

void PhysicsWorld::FlushRebuilds() {
    std::vector<Rigidbody*> pending = std::move(_s->pendingRebuild);
    _s->pendingRebuild.clear();
    for (Rigidbody* rb : pending)
        if (rb->Internal_Impl()->world == this && rb->Internal_Impl()->rebuild) RebuildBody(*rb);
}

void PhysicsWorld::RebuildBody(Rigidbody& rb) {
    auto* impl = rb.Internal_Impl();
    btRigidBody& body = *impl->body;
    if (body.isInWorld()) _s->world.removeRigidBody(&body);
    impl->compound.reset();
    btCollisionShape* shape = impl->emptyShape.get();
    const SceneObject& o = rb.Object();
    if (impl->parts.size() == 1 && impl->parts[0]->ObjectPtr() == &o && impl->parts[0]->Center() == Vec3{}) {
        shape = impl->parts[0]->Internal_Impl()->shape.get();
    } else if (!impl->parts.empty()) {
        impl->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(impl->parts.size()));
        Quat inv = o.Rotation().Inverse();
        Vec3 origin = o.Position();
        for (Collider* c : impl->parts) {
            Vec3 p;
            Quat q;
            ShapePose(*c, p, q);
            impl->compound->addChildShape(Pose(inv * (p - origin), inv * q), c->Internal_Impl()->shape.get());
        }
        shape = impl->compound.get();
    }
    body.setCollisionShape(shape);
    bool dynamic = !rb.IsKinematic() && rb.Mass() > 0;
    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        if (impl->parts.empty()) inertia = btVector3(1, 1, 1) * (0.1f * rb.Mass());  // a solid ball of radius 0.5
        else shape->calculateLocalInertia(rb.Mass(), inertia);
    }
    body.setMassProps(dynamic ? rb.Mass() : 0, inertia);
    body.updateInertiaTensor();
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.IsKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else if (!dynamic) flags |= btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags);
    if (rb.IsKinematic()) body.setActivationState(DISABLE_DEACTIVATION);
    else if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    if (!impl->parts.empty()) {
        PhysicsMaterial m = impl->parts.front()->Material();
        body.setRestitution(m.bounciness);
        body.setFriction(m.friction);
    }
    impl->layer = o.Layer();
    _s->world.addRigidBody(&body, Group(impl->layer), impl->parts.empty() ? 0 : Mask(impl->layer));
    // Gravity is per body: world gravity would overwrite it when the body is added.
    body.setGravity(rb.UseGravity() && dynamic ? Bt(Physics::Gravity()) : btVector3(0, 0, 0));
    impl->rebuild = false;
}

// ---- stepping -----------------------------------------------------------------------------

void PhysicsWorld::AdoptNewRoots() {
    const auto& roots = _scene.Roots();
    std::vector<SceneObject*>& known = _s->knownRoots;
    if (roots.size() == known.size() &&
        std::equal(roots.begin(), roots.end(), known.begin(), [](auto& r, SceneObject* k) { return r.get() == k; }))
        return;
    std::vector<SceneObject*> before = std::move(known);
    std::sort(before.begin(), before.end());
    known.clear();
    std::vector<PhysicsWorld*> sources;
    auto from = [&](PhysicsWorld* w) {
        if (w && w != this && std::find(sources.begin(), sources.end(), w) == sources.end()) sources.push_back(w);
    };
    for (auto& r : roots) {
        known.push_back(r.get());
        if (std::binary_search(before.begin(), before.end(), r.get())) continue;
        for (Rigidbody* b : r->GetBehavioursInChildren<Rigidbody>()) from(b->Internal_Impl()->world);
        for (Collider* c : r->GetBehavioursInChildren<Collider>()) from(c->Internal_Impl()->world);
    }
    for (PhysicsWorld* w : sources) w->HandOverMoved();
}

void PhysicsWorld::HandOverMoved() {
    State& s = *_s;
    std::vector<Collider*> movedColliders;
    std::vector<Rigidbody*> movedBodies;
    for (Collider* c : s.colliders)
        if (c->Object().GetScene() != &_scene) movedColliders.push_back(c);
    for (Rigidbody* rb : s.bodies)
        if (rb->Object().GetScene() != &_scene) movedBodies.push_back(rb);
    if (movedColliders.empty() && movedBodies.empty()) return;
    for (Collider* c : movedColliders) RemoveCollider(*c);
    for (Rigidbody* rb : movedBodies) RemoveBody(*rb);
    for (Rigidbody* rb : movedBodies)
        if (Scene* to = rb->Object().GetScene(); to && rb->IsActiveAndEnabled()) Of(*to).AddBody(*rb);
    for (Collider* c : movedColliders)
        if (Scene* to = c->Object().GetScene(); to && c->IsActiveAndEnabled()) Of(*to).AddCollider(*c);
}

void PhysicsWorld::SyncFromScene() {
    State& s = *_s;
    // Objects that left this scene go to their new world; those that came here as new roots
    // arrive from theirs, before this world looks at anything.
    HandOverMoved();
    AdoptNewRoots();

    if (s.settings != Physics::Internal_SettingsVersion()) {
        // The layer matrix changed: every object is filtered anew.
        s.settings = Physics::Internal_SettingsVersion();
        for (Rigidbody* rb : s.bodies) MarkRebuild(*rb);
        for (Collider* c : s.colliders) {
            auto* impl = c->Internal_Impl();
            if (!impl->object) continue;
            s.world.removeCollisionObject(impl->object.get());
            s.world.addCollisionObject(impl->object.get(), Group(impl->layer), Mask(impl->layer));
        }
    }
    if (s.gravity != Physics::Gravity()) {
        s.gravity = Physics::Gravity();
        s.world.setGravity(Bt(s.gravity));
        for (Rigidbody* rb : s.bodies) ApplyGravity(*rb);
    }

    // Layers and scales changed by code re-register the collider; placements move it.
    std::vector<Collider*> changed;
    for (Collider* c : s.colliders) {
        auto* impl = c->Internal_Impl();
        const SceneObject& o = c->Object();
        if (o.Layer() != impl->layer || o.WorldScale() != impl->scale) {
            changed.push_back(c);
            continue;
        }
        if (!impl->object) continue;
        Vec3 p;
        Quat q;
        ShapePose(*c, p, q);
        if (SamePose(p, q, impl->position, impl->rotation)) continue;
        impl->position = p;
        impl->rotation = q;
        impl->object->setWorldTransform(Pose(p, q));
        s.world.updateSingleAabb(impl->object.get());
    }
    for (Collider* c : changed) ColliderChanged(*c);
    FlushRebuilds();
    for (Rigidbody* rb : s.bodies) {
        auto* impl = rb->Internal_Impl();
        const SceneObject& o = rb->Object();
        if (o.Layer() != impl->layer) RebuildBody(*rb);
        Vec3 p = o.Position();
        Quat q = o.Rotation();
        if (impl->compound) FollowParts(*rb, p, q);
        if (SamePose(p, q, impl->position, impl->rotation)) continue;
        impl->position = p;
        impl->rotation = q;
        btRigidBody& body = *impl->body;
        body.setWorldTransform(Pose(p, q));
        body.setInterpolationWorldTransform(body.getWorldTransform());
        body.activate(true);
        s.world.updateSingleAabb(&body);
    }
}

void PhysicsWorld::FollowParts(Rigidbody& rb, Vec3 bodyPosition, Quat bodyRotation) {
    // Parts on child objects that code moved within the body: their place in the shape follows.
    auto* impl = rb.Internal_Impl();
    Quat inv = bodyRotation.Inverse();
    bool moved = false;
    for (size_t i = 0; i < impl->parts.size(); ++i) {
        Vec3 p;
        Quat q;
        ShapePose(*impl->parts[i], p, q);
        btTransform want = Pose(inv * (p - bodyPosition), inv * q);
        const btTransform& have = impl->compound->getChildTransform(static_cast<int>(i));
        if ((want.getOrigin() - have.getOrigin()).length2() < 1e-8f &&
            std::fabs(std::fabs(want.getRotation().dot(have.getRotation())) - 1) < 1e-6f)
            continue;
        impl->compound->updateChildTransform(static_cast<int>(i), want, false);
        moved = true;
    }
    if (!moved) return;
    impl->compound->recalculateLocalAabb();
    if (impl->body->isInWorld()) _s->world.updateSingleAabb(impl->body.get());
}

void PhysicsWorld::Step(float dt) {
    State& s = *_s;
    if (s.stepping || dt <= 0) return;
    s.stepping = true;
    SyncFromScene();

    for (Rigidbody* rb : s.bodies) {
        btRigidBody& body = *rb->Internal_Impl()->body;
        if (body.isStaticOrKinematicObject() || !body.isActive()) continue;
        if (rb->Drag() > 0) body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb->Drag() * dt)));
        if (rb->AngularDrag() > 0)
            body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + rb->AngularDrag() * dt)));
    }

    s.world.stepSimulation(dt, 0, dt);

    // Bodies place their objects; the triggers that ride on bodies follow.
    for (Rigidbody* rb : s.bodies) {
        auto* impl = rb->Internal_Impl();
        btRigidBody& body = *impl->body;
        if (body.isStaticOrKinematicObject() || !body.isActive()) continue;
        SceneObject& o = rb->Object();
        const btTransform& t = body.getWorldTransform();
        Vec3 p = Pf(t.getOrigin());
        Quat q = Pf(t.getRotation());
        o.SetPosition(p);
        o.SetRotation(q);
        if (o.Parent()) {
            impl->position = o.Position();
            impl->rotation = o.Rotation();
        } else {
            impl->position = p;
            impl->rotation = q;
        }
        for (Collider* c : impl->followers) {
            auto* ci = c->Internal_Impl();
            ShapePose(*c, ci->position, ci->rotation);
            ci->object->setWorldTransform(Pose(ci->position, ci->rotation));
            s.world.updateSingleAabb(ci->object.get());
        }
    }

    // New touching pairs: a pair begins at its first point at or below zero distance and lasts
    // while its manifold keeps any point, so resting contacts do not flicker.
    ++s.stepStamp;
    s.events.clear();
    auto touch = [&](Collider* c0, Collider* c1, const btManifoldPoint& pt) {
        if (!c0 || !c1 || c0 == c1) return;
        uint32_t s0 = c0->Internal_Impl()->serial, s1 = c1->Internal_Impl()->serial;
        uint64_t key = PairKey(s0, s1);
        PairState& st = s.pairs[key];
        st.seen = s.stepStamp;
        if (st.touching || pt.getDistance() > 0) return;
        st.touching = true;
        bool swap = s1 < s0;
        PendingEvent e{key, c0->IsTrigger() || c1->IsTrigger(), Ref<Collider>(swap ? c1 : c0),
                       Ref<Collider>(swap ? c0 : c1), {}, {}, {}};
        Vec3 onB = Pf(pt.getPositionWorldOnB()), onA = Pf(pt.getPositionWorldOnA()), n = Pf(pt.m_normalWorldOnB);
        // Bullet's normal points from its body 1 to its body 0.
        e.pointOnB = swap ? onA : onB;
        e.pointOnA = swap ? onB : onA;
        e.normalOnB = swap ? -n : n;
        s.events.push_back(std::move(e));
    };
    int manifolds = s.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = s.dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!Composite(o0) && !Composite(o1)) {
            // One collider on each side: the deepest point speaks for the pair.
            int deepest = 0;
            for (int j = 1; j < points; ++j)
                if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = j;
            touch(ColliderAt(o0, -1), ColliderAt(o1, -1), m->getContactPoint(deepest));
            continue;
        }
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            touch(ColliderAt(o0, pt.m_index0), ColliderAt(o1, pt.m_index1), pt);
        }
    }
    for (auto it = s.pairs.begin(); it != s.pairs.end();)
        it = it->second.seen == s.stepStamp ? std::next(it) : s.pairs.erase(it);

    std::sort(s.events.begin(), s.events.end(), [](const PendingEvent& x, const PendingEvent& y) { return x.key < y.key; });
    // Callbacks may deactivate or destroy objects: each event checks that both parties are
    // still in this world under the registrations it saw.
    std::vector<PendingEvent> events = std::move(s.events);
    s.events.clear();
    s.stepping = false;
    for (auto& e : events) {
        auto live = [&] {
            Collider* a = e.a.Get();
            Collider* b = e.b.Get();
            return a && b && a->Internal_Impl()->world == this && b->Internal_Impl()->world == this &&
                   PairKey(a->Internal_Impl()->serial, b->Internal_Impl()->serial) == e.key;
        };
        if (!live()) continue;
        Collider& a = *e.a.Get();
        Collider& b = *e.b.Get();
        if (e.trigger) {
            ForTargets(a, [&](Behaviour& t) { t.OnTriggerEntry(b); });
            if (live()) ForTargets(b, [&](Behaviour& t) { t.OnTriggerEntry(a); });
        } else {
            Collision toA{&b, b.Internal_Impl()->owner, b.ObjectPtr(), e.pointOnB, e.normalOnB};
            ForTargets(a, [&](Behaviour& t) { t.OnContactBegin(toA); });
            if (!live()) continue;
            Collision toB{&a, a.Internal_Impl()->owner, a.ObjectPtr(), e.pointOnA, -e.normalOnB};
            ForTargets(b, [&](Behaviour& t) { t.OnContactBegin(toB); });
        }
    }
}

// ---- queries ------------------------------------------------------------------------------

namespace {

bool Passes(const Collider* c, int layer, unsigned layerMask, bool includeTriggers) {
    return c && (layerMask & (1u << static_cast<unsigned>(layer))) && (includeTriggers || !c->IsTrigger());
}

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
            if (cp.getDistance() > 0) return 0;
            bool firstIsQuery = w0->getCollisionObject() == query;
            const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
            Collider* c = ColliderAt(other, firstIsQuery ? i1 : i0);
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
    if (dir == Vec3{} || !(maxDistance > 0)) return false;
    SyncFromScene();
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
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

}  // namespace platform
