#include "platform/physics/PhysicsWorld.h"
// The 3D world's construction and teardown, and what tells the backend whose objects are whose.

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "platform/physics/PhysicsWorldState.h"

namespace platform {

void PooledDelete::operator()(btRigidBody* body) const {
    if (!pool) {
        delete body;
        return;
    }
    body->~btRigidBody();
    pool->Deallocate(body, sizeof(btRigidBody), world3d::kPoolAlign);
}

void PooledDelete::operator()(btCollisionShape* shape) const {
    if (!pool) {
        delete shape;
        return;
    }
    shape->~btCollisionShape();
    pool->Deallocate(shape, world3d::kShapeSlot, world3d::kPoolAlign);
}

}  // namespace platform

namespace platform::world3d {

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

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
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

}  // namespace platform::world3d

namespace platform {

using namespace world3d;

namespace {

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

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : _scene(scene), _s(std::make_unique<State>()) {
    gContactAddedCallback = CombineMaterials;
    _s->world.getPairCache()->setOverlapFilterCallback(&_s->filter);
    // Static colliders get their bounds refreshed when code moves them, not every step.
    _s->world.setForceUpdateAllAabbs(false);
    _s->gravity = Physics::Gravity();
    _s->world.setGravity(Bt(_s->gravity));
    _s->settings = Physics::Internal_SettingsVersion();
    _s->queryObject.setCollisionShape(&_s->querySphere);
    WorldRoster<PhysicsWorld>::Current().Add(*this);
}

PhysicsWorld::~PhysicsWorld() {
    WorldRoster<PhysicsWorld>::Current().Remove(*this);
    // What is still registered was moved to another scene since the last step (the scene's own
    // objects left when it was torn down): it goes on in that scene's world.
    WorldRoster<PhysicsWorld>::Leavers<Rigidbody, Collider> leavers(_scene, _s->bodies, _s->colliders);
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
    leavers.Rejoin();
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(_s->bodies.size()); }
int PhysicsWorld::ColliderCount() const { return static_cast<int>(_s->colliders.size()); }
int PhysicsWorld::ContactPairCount() const { return static_cast<int>(_s->pairs.size()); }
int PhysicsWorld::BroadphasePairCount() const { return _s->broadphase->getOverlappingPairCache()->getNumOverlappingPairs(); }

}  // namespace platform
