#include "platform/physics/PhysicsWorld.h"
// Handing bodies and colliders between scenes' worlds, and taking over what code changed on the
// objects before each step or query.

#include "platform/physics/PhysicsWorldState.h"

namespace platform {

using namespace world3d;

void PhysicsWorld::HandOverMoved() { WorldRoster<PhysicsWorld>::PassOn(*this, _scene, _s->bodies, _s->colliders); }

void PhysicsWorld::TakeOver(float dragDt) {
    State& s = *_s;
    // Objects that changed scene reach their new world before this world looks at anything.
    WorldRoster<PhysicsWorld>::Current().HandOverMoved();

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
    WalkAhead<kReadsObject>(s.colliders, [&](Collider& c) {
        auto* impl = c.Internal_Impl();
        const SceneObject& o = c.Object();
        // Most objects have not moved since the last look: their version says so without
        // recomputing the shape's pose.
        if (o.Layer() == impl->layer && o.PlacementVersion() == impl->placement) return;
        if (o.Layer() != impl->layer || o.WorldScale() != impl->scale) {
            changed.push_back(&c);
            return;
        }
        impl->placement = o.PlacementVersion();
        if (!impl->object) return;
        Vec3 p;
        Quat q;
        ShapePose(c, p, q);
        if (SamePose(p, q, impl->position, impl->rotation)) return;
        impl->position = p;
        impl->rotation = q;
        impl->object->setWorldTransform(Pose(p, q));
        s.world.updateSingleAabb(impl->object.get());
    });
    for (Collider* c : changed) ColliderChanged(*c);
    FlushRebuilds();
    auto take = [&](Rigidbody& rb) {
        auto* impl = rb.Internal_Impl();
        const SceneObject& o = rb.Object();
        if (o.Layer() != impl->layer) RebuildBody(rb);
        // Parts on child objects may move while the body's object stays: compounds always look.
        if (!impl->compound && o.PlacementVersion() == impl->placement) return;
        Vec3 p = o.Position();
        Quat q = o.Rotation();
        impl->placement = o.PlacementVersion();
        if (impl->compound) FollowParts(rb, p, q);
        if (SamePose(p, q, impl->position, impl->rotation)) return;
        impl->position = p;
        impl->rotation = q;
        btRigidBody& body = *impl->body;
        body.setWorldTransform(Pose(p, q));
        body.setInterpolationWorldTransform(body.getWorldTransform());
        body.activate(true);
        s.world.updateSingleAabb(&body);
    };
    auto drag = [dragDt](Rigidbody& rb) {
        btRigidBody& body = *rb.Internal_Impl()->body;
        if (body.isStaticOrKinematicObject() || !body.isActive()) return;
        if (rb.Drag() > 0) body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb.Drag() * dragDt)));
        if (rb.AngularDrag() > 0)
            body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + rb.AngularDrag() * dragDt)));
    };
    if (dragDt > 0) {
        WalkAhead<kReadsObject | kReadsBody>(s.bodies, [&](Rigidbody& rb) {
            take(rb);
            drag(rb);
        });
    } else {
        WalkAhead<kReadsObject>(s.bodies, take);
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

}  // namespace platform
