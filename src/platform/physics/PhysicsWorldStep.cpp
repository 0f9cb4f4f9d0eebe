#include "platform/physics/PhysicsWorld.h"
// One step of the 3D world: simulation, placements written back, new contacts and trigger entries.

#include <algorithm>
#include <array>
#include <vector>

#include "platform/core/Behaviour.h"

#include "platform/physics/PhysicsWorldState.h"

namespace platform {

using namespace world3d;

namespace {

// Calls `call` on every active behaviour of the collider's object and, when the body sits on
// another object, of the body's object. The behaviours are taken before the first call, since
// a callback may add or remove behaviours.
template <class F>
void ForTargets(Collider& c, F call) {
    SceneObject* objects[2] = {c.ObjectPtr(), nullptr};
    if (Rigidbody* body = c.Internal_Impl()->owner)
        if (body->ObjectPtr() != objects[0]) objects[1] = body->ObjectPtr();
    // Objects with few behaviours, nearly all of them, need no allocation per event.
    constexpr size_t kInline = 16;
    std::array<Ref<Behaviour>, kInline> few;
    std::vector<Ref<Behaviour>> many;
    size_t n = 0;
    for (SceneObject* o : objects)
        if (o) n += o->Behaviours().size();
    if (n > kInline) many.resize(n);
    Ref<Behaviour>* targets = n > kInline ? many.data() : few.data();
    size_t k = 0;
    for (SceneObject* o : objects)
        if (o)
            for (auto& b : o->Behaviours()) targets[k++] = Ref<Behaviour>(b.get());
    for (size_t i = 0; i < k; ++i) {
        Behaviour* b = targets[i].Get();
        if (b && b->Internal_Created() && b->IsActiveAndEnabled()) call(*b);
    }
}

}  // namespace

// A step reads as the step of any rigid-body engine: take over what code changed, integrate,
// write the results back, collect what began to touch, then tell the behaviours.
void PhysicsWorld::Step(float dt) {
    State& s = *_s;
    if (s.stepping || dt <= 0) return;
    s.stepping = true;
    TakeOver(dt);
    s.world.stepSimulation(dt, 0, dt);
    SyncToScene();
    CollectContacts();
    // The behaviours are called once the step is over: they may add, move or remove bodies.
    s.stepping = false;
    DispatchContacts();
}

// Bodies place their objects; the triggers that ride on bodies follow.
void PhysicsWorld::SyncToScene() {
    State& s = *_s;
    WalkAhead<kReadsBody | kReadsObject | kReadsChild>(s.bodies, [&](Rigidbody& rb) {
        auto* impl = rb.Internal_Impl();
        btRigidBody& body = *impl->body;
        if (body.isStaticOrKinematicObject() || !body.isActive()) return;
        SceneObject& o = rb.Object();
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
        impl->placement = o.PlacementVersion();
        for (Collider* c : impl->followers) {
            auto* ci = c->Internal_Impl();
            ShapePose(*c, ci->position, ci->rotation);
            ci->placement = c->Object().PlacementVersion();
            ci->object->setWorldTransform(Pose(ci->position, ci->rotation));
            s.world.updateSingleAabb(ci->object.get());
        }
    });
}

// New touching pairs: a pair begins at its first point at or below zero distance and lasts
// while its manifold keeps any point, so resting contacts do not flicker. The events are
// ordered by the pair's registration serials.
void PhysicsWorld::CollectContacts() {
    State& s = *_s;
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
}

// Callbacks may deactivate or destroy objects: each event checks that both parties are still in
// this world under the registrations it saw.
void PhysicsWorld::DispatchContacts() {
    State& s = *_s;
    std::vector<PendingEvent> events = std::move(s.events);
    s.events.clear();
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
    // The buffer is kept for the next step, unless a callback's own step filled it meanwhile.
    if (s.events.empty()) {
        events.clear();
        s.events = std::move(events);
    }
}

}  // namespace platform
