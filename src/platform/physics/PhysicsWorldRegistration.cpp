/*
 * Keeps the Bullet world in step with the scene as bodies and colliders join, change and leave. A
 * solid collider under a registered body lends its shape to that body, while a trigger or a
 * collider without a body gets a collision object of its own. A change to a body's parts or mass
 * takes it out of the backend world and queues it; FlushRebuilds, run from TakeOver, builds its
 * shape, mass and flags and adds it back. The lists hold plain pointers, so leaving must clear
 * them, and backend objects must leave the Bullet world before their shapes are freed.
 */
#include "platform/physics/PhysicsWorld.h"
// Bodies and colliders joining and leaving the 3D world, and the backend shapes built for them.

#include "platform/physics/PhysicsWorldState.h"

namespace platform {

using namespace world3d;

namespace {

// The collider's shape for the object's current world scale, in world units.
PooledShape BuildShape(SlabPool& pool, const Collider& c, Vec3 s) {
    auto axisShape = [&pool](int dir, float radius, float height, bool capsule) -> PooledShape {
        if (capsule) {
            // Bullet's capsule height is the straight part between the cap centres: height 2 with
            // radius 0.5 gives 1. A capsule no taller than its two caps gets 0, which is a sphere.
            float mid = std::max(0.0f, height - 2 * radius);
            if (dir == 0) return MakeShape<btCapsuleShapeX>(pool, radius, mid);
            if (dir == 2) return MakeShape<btCapsuleShapeZ>(pool, radius, mid);
            return MakeShape<btCapsuleShape>(pool, radius, mid);
        }
        float h = height * 0.5f;
        if (dir == 0) return MakeShape<btCylinderShapeX>(pool, btVector3(h, radius, radius));
        if (dir == 2) return MakeShape<btCylinderShapeZ>(pool, btVector3(radius, radius, h));
        return MakeShape<btCylinderShape>(pool, btVector3(radius, h, radius));
    };
    // A round cross-section cannot turn elliptical, so the radius takes the larger of the two
    // scales across the axis. Scale (2, 1, 3) on a y axis gives 3 across and 1 along.
    auto across = [&](int dir) { return dir == 0 ? MaxAbs(s.y, s.z) : dir == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y); };
    auto along = [&](int dir) { return std::fabs(dir == 0 ? s.x : dir == 1 ? s.y : s.z); };
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c))
        return MakeShape<btSphereShape>(pool, std::max(1e-4f, sphere->Radius() * MaxAbs(s)));
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        // Bullet wants half extents: size (2, 1, 1) at scale (1, 3, 1) gives (1, 1.5, 0.5).
        // Mirrored objects have negative scales, hence the absolute values, and the floor keeps a
        // flattened box from having zero thickness.
        Vec3 h = Vec3::Scale(box->Size(), s) * 0.5f;
        return MakeShape<btBoxShape>(pool, btVector3(std::max(1e-4f, std::fabs(h.x)), std::max(1e-4f, std::fabs(h.y)),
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
    // A collider of some other type still gets a tiny shape, since the callers use the result
    // without a null check.
    return MakeShape<btSphereShape>(pool, 1e-4f);
}

// The nearest body above (or on) the collider's object that is registered in `world`.
Rigidbody* FindOwner(const Collider& c, const PhysicsWorld* world) {
    // The search starts at the collider's own object. A body whose world is already null is passed
    // over, which is how RemoveBody makes its colliders find the next body up.
    for (const SceneObject* o = c.ObjectPtr(); o; o = o->Parent())
        for (auto& b : o->Behaviours())
            if (auto* rb = dynamic_cast<Rigidbody*>(b.get()))
                if (rb->Internal_Impl()->world == world) return rb;
    return nullptr;
}

// Keeps the order of what remains, which matters for a body's parts: their index is also the child
// index in its compound.
template <class T>
void EraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

void PhysicsWorld::AddBody(Rigidbody& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->world) return;
    // Must be set before the colliders below are visited, because FindOwner accepts a body only by
    // this field.
    impl->world = this;
    impl->slot = _s->bodies.size();
    _s->bodies.push_back(&rb);
    SceneObject& o = rb.Object();
    impl->position = o.Position();
    impl->rotation = o.Rotation();
    impl->layer = o.Layer();
    if (!impl->emptyShape) impl->emptyShape = std::make_unique<btEmptyShape>();
    // There is no motion state; this world sets the body's transform itself. The empty shape
    // stands in until the first rebuild.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, impl->emptyShape.get());
    impl->body = MakeBody(_s->pool, info);
    btRigidBody& body = *impl->body;
    body.setUserPointer(&rb);
    body.setUserIndex(static_cast<int>(PhysicsOwnerKind::Body));
    body.setWorldTransform(Pose(impl->position, impl->rotation));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    // Keeps Bullet's world gravity off this body, so that one with gravity turned off stays that
    // way when TakeOver sets a new world gravity.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bullet calls the contact-added callback, here CombineMaterials, only for contacts where an
    // object has this flag.
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Bullet's own damping stays off because TakeOver applies the drag.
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
        // Registering anew makes AddCollider look up the owner again, so a collider that was
        // static, or belonged to a body higher up, moves to this one.
        RemoveCollider(*c);
        AddCollider(*c);
    }
    // Needed even without colliders: the rebuild is what first puts the body into the backend
    // world.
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
        // Otherwise FlushRebuilds would later follow a pointer to a body that may be gone.
        EraseValue(_s->pendingRebuild, &rb);
        impl->rebuild = false;
    }
    std::vector<Collider*> members = impl->parts;
    members.insert(members.end(), impl->followers.begin(), impl->followers.end());
    // Leave the list first, so that the colliders find the next body up (or none).
    size_t slot = impl->slot;
    // The last body fills the gap: removing A from A, B, C leaves C, B. The moved body's slot must
    // be updated too; when the last one is removed, it is simply written over itself.
    _s->bodies[slot] = _s->bodies.back();
    _s->bodies[slot]->Internal_Impl()->slot = slot;
    _s->bodies.pop_back();
    impl->world = nullptr;
    for (Collider* c : members) {
        auto* ci = c->Internal_Impl();
        // With the owner cleared, RemoveCollider below does not call MarkRebuild on this body,
        // whose backend object is gone by then.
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
    impl->shape = BuildShape(_s->pool, c, impl->scale);
    impl->owner = FindOwner(c, this);
    // A part has no collision object; its shape waits here until RebuildBody hands it to the body.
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
        // Bullet skips pairs in which both sides are inactive and does not refresh an inactive
        // object's bounds here. A carried trigger must therefore stay awake, while a static
        // collider can sleep and is refreshed when TakeOver moves it.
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
    // Copied before the fields are cleared, as the owner's lists still have to be corrected below.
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

// Takes a fresh serial, scale, layer and owner, and puts the collider at the end of the lists it
// belongs to.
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
    // A body has one restitution and friction of its own, taken from its first part as in
    // RebuildBody. Other parts change nothing here; CombineMaterials reads their materials when a
    // contact is added.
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
    // A sleeping body would not feel the new gravity.
    impl->body->activate(true);
}

void PhysicsWorld::ProvisionalMass(Rigidbody& rb) {
    // Impulses given before the next rebuild already see the body's mass; the rebuild then
    // takes the inertia from the body's shape.
    bool dynamic = !rb.IsKinematic() && rb.Mass() > 0;
    btRigidBody& body = *rb.Internal_Impl()->body;
    // A solid ball has inertia 0.4 * m * r * r, which for radius 0.5 is 0.1 * m, so mass 2 gives
    // 0.2. Mass 0 makes the body immovable to Bullet.
    body.setMassProps(dynamic ? rb.Mass() : 0, btVector3(1, 1, 1) * (dynamic ? 0.1f * rb.Mass() : 0.0f));
}

void PhysicsWorld::MarkRebuild(Rigidbody& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->body->isInWorld()) _s->world.removeRigidBody(impl->body.get());
    // The flag keeps a body in the pending list once, however many of its colliders change.
    if (impl->rebuild) return;
    impl->rebuild = true;
    _s->pendingRebuild.push_back(&rb);
}

void PhysicsWorld::FlushRebuilds() {
    // The list is moved out first, so a body marked during the loop would go into a fresh list and
    // not disturb this one.
    std::vector<Rigidbody*> pending = std::move(_s->pendingRebuild);
    _s->pendingRebuild.clear();
    for (Rigidbody* rb : pending)
        if (rb->Internal_Impl()->world == this && rb->Internal_Impl()->rebuild) RebuildBody(*rb);
}

void PhysicsWorld::RebuildBody(Rigidbody& rb) {
    auto* impl = rb.Internal_Impl();
    btRigidBody& body = *impl->body;
    // TakeOver also comes here directly when the layer changed. Bullet fixes the group and mask
    // when a body is added, so it has to leave and join again.
    if (body.isInWorld()) _s->world.removeRigidBody(&body);
    impl->compound.reset();
    btCollisionShape* shape = impl->emptyShape.get();
    const SceneObject& o = rb.Object();
    // A lone shape can serve directly only when it sits exactly at the body's origin; a centre of
    // (0, 1, 0) needs a compound to hold the offset.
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
            // Turns the world pose into one relative to the body: with an unrotated body at x = 5,
            // a part at x = 6 lands at x = 1. Children go in the order of the parts, which
            // ColliderAt and FollowParts rely on.
            impl->compound->addChildShape(Pose(inv * (p - origin), inv * q), c->Internal_Impl()->shape.get());
        }
        shape = impl->compound.get();
    }
    body.setCollisionShape(shape);
    bool dynamic = !rb.IsKinematic() && rb.Mass() > 0;
    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        // An empty shape cannot compute an inertia, so a body without parts uses the same value as
        // ProvisionalMass.
        if (impl->parts.empty()) inertia = btVector3(1, 1, 1) * (0.1f * rb.Mass());  // a solid ball of radius 0.5
        else shape->calculateLocalInertia(rb.Mass(), inertia);
    }
    body.setMassProps(dynamic ? rb.Mass() : 0, inertia);
    body.updateInertiaTensor();
    // setMassProps marks a body of mass 0 as static, kinematic ones included, so both bits are
    // cleared after it and chosen again.
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.IsKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else if (!dynamic) flags |= btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Bullet's setActivationState will not leave DISABLE_DEACTIVATION, so a body that stops being
    // kinematic has to be forced back to the active state.
    if (rb.IsKinematic()) body.setActivationState(DISABLE_DEACTIVATION);
    else if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    if (!impl->parts.empty()) {
        PhysicsMaterial m = impl->parts.front()->Material();
        body.setRestitution(m.bounciness);
        body.setFriction(m.friction);
    }
    impl->layer = o.Layer();
    // With a mask of 0 a body without parts pairs with nothing, yet it still moves under its
    // velocity and gravity.
    _s->world.addRigidBody(&body, Group(impl->layer), impl->parts.empty() ? 0 : Mask(impl->layer));
    // Gravity is per body: world gravity would overwrite it when the body is added.
    body.setGravity(rb.UseGravity() && dynamic ? Bt(Physics::Gravity()) : btVector3(0, 0, 0));
    impl->rebuild = false;
}

}  // namespace platform
