/*
 * Keeps a Box2D world in step with the bodies and shapes of one scene. Registration creates the
 * Box2D objects and attaches each shape either to the nearest registered body at or above its
 * object or to a static body of its own. A step pulls in placements that code changed, simulates,
 * applies body changes that were put off while the world was locked, and copies the results back
 * to the objects. The last placement exchanged is cached per body and per static shape, and
 * comparing against it tells a move made by code from one made by the simulation.
 */
#include "platform/physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsImpl2D.h"
#include "platform/physics/WorldRoster.h"

namespace platform {

namespace {

// Box2D works in radians, the objects and the cached placements in degrees, so each crossing
// between them converts.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

b2BodyType ToB2(BodyType2D t) {
    switch (t) {
        case BodyType2D::Static:
            return b2_staticBody;
        case BodyType2D::Kinematic:
            return b2_kinematicBody;
        default:
            return b2_dynamicBody;
    }
}

Vec2 XY(Vec3 v) { return {v.x, v.y}; }
b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }
float AngleOf(const SceneObject& o) { return o.Rotation().AngleZ(); }

// `world` seen from a body placed at `origin` turned by `degrees`.
b2Vec2 Relative(Vec2 world, Vec2 origin, float degrees) {
    float c = std::cos(-degrees * kDegToRad), s = std::sin(-degrees * kDegToRad);
    Vec2 d = world - origin;
    return {c * d.x - s * d.y, s * d.x + c * d.y};
}

// Walks from the shape's own object up through its parents, so the nearest body wins. Bodies not
// registered in this world are passed over, which is why AddBody and RemoveBody set `world` before
// they look at shapes again.
Rigidbody2D* FindOwner(const Collider2D& c, const PhysicsWorld2D* world) {
    for (const SceneObject* o = c.ObjectPtr(); o; o = o->Parent())
        for (auto& b : o->Behaviours())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(b.get()))
                if (rb->Internal_Impl()->world == world) return rb;
    return nullptr;
}

// Fills the gap with the last entry, so removal takes constant time but changes the list's order.
// The moved entry's slot must be updated, since an entry's slot is always its index here. Removing
// the last entry just writes it over itself before the pop.
template <class T>
void SwapRemove(std::vector<T*>& v, size_t slot) {
    v[slot] = v.back();
    v[slot]->Internal_Impl()->slot = slot;
    v.pop_back();
}

}  // namespace

// The index of an entry in `bodies` or `colliders` equals the slot in its Impl. Box2D bodies and
// fixtures belong to `world` and are freed with it, so the Impls hold plain pointers.
struct PhysicsWorld2D::State {
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<Rigidbody2D*> bodies;
    std::vector<Collider2D*> colliders;
    std::vector<Ref<Rigidbody2D>> deferred;  // type changes asked for during a step
};

PhysicsWorld2D::PhysicsWorld2D(Scene& scene) : _scene(scene), _s(std::make_unique<State>()) {
    WorldRoster<PhysicsWorld2D>::Current().Add(*this);
}

PhysicsWorld2D::~PhysicsWorld2D() {
    WorldRoster<PhysicsWorld2D>::Current().Remove(*this);
    // What is still registered was moved to another scene since the last step: it goes on there.
    WorldRoster<PhysicsWorld2D>::Leavers<Rigidbody2D, Collider2D> leavers(_scene, _s->bodies, _s->colliders);
    for (Rigidbody2D* rb : _s->bodies) {
        auto* impl = rb->Internal_Impl();
        // Motion is saved while the Box2D body still exists; AddBody hands it to the next one.
        b2Vec2 v = impl->body->GetLinearVelocity();
        impl->velocity = {v.x, v.y};
        impl->angularVelocity = impl->body->GetAngularVelocity() * kRadToDeg;
        // AddBody and AddCollider return at once while `world` is set, so it has to be null before
        // another world can take the object.
        impl->world = nullptr;
        impl->body = nullptr;
        impl->shapes.clear();
    }
    for (Collider2D* c : _s->colliders) {
        auto* impl = c->Internal_Impl();
        impl->world = nullptr;
        impl->owner = nullptr;
        impl->staticBody = nullptr;
        impl->fixtures.clear();
    }
    leavers.Rejoin();
}

void PhysicsWorld2D::SetGravity(Vec2 g) { _s->world.SetGravity(B2(g)); }

Vec2 PhysicsWorld2D::Gravity() const {
    b2Vec2 g = _s->world.GetGravity();
    return {g.x, g.y};
}

bool PhysicsWorld2D::Locked() const { return _s->world.IsLocked(); }

int PhysicsWorld2D::BodyCount() const { return static_cast<int>(_s->bodies.size()); }

void PhysicsWorld2D::AddBody(Rigidbody2D& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->world) return;
    impl->world = this;
    impl->slot = _s->bodies.size();
    _s->bodies.push_back(&rb);
    SceneObject& o = rb.Object();
    impl->position = XY(o.Position());
    impl->angle = AngleOf(o);
    b2BodyDef def;
    def.type = ToB2(rb.BodyType());
    def.position = B2(impl->position);
    def.angle = impl->angle * kDegToRad;
    def.linearVelocity = B2(impl->velocity);
    def.angularVelocity = impl->angularVelocity * kDegToRad;
    def.gravityScale = rb.GravityScale();
    def.linearDamping = rb.LinearDrag();
    def.angularDamping = rb.AngularDrag();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    impl->body = _s->world.CreateBody(&def);
    // Shapes registered before their body hang on a static body or on one further up. Registering
    // them again makes FindOwner pick this body, and their fixtures are built on it.
    for (Collider2D* c : o.GetBehavioursInChildren<Collider2D>()) {
        if (c->Internal_Impl()->world != this || FindOwner(*c, this) != &rb) continue;
        RemoveCollider(*c);
        AddCollider(*c);
    }
    ApplyMass(rb);
}

void PhysicsWorld2D::RemoveBody(Rigidbody2D& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->world != this) return;
    b2Vec2 v = impl->body->GetLinearVelocity();
    impl->velocity = {v.x, v.y};
    impl->angularVelocity = impl->body->GetAngularVelocity() * kRadToDeg;
    SwapRemove(_s->bodies, impl->slot);
    impl->world = nullptr;
    // From here the list is local, and clearing owner and fixtures below keeps RemoveCollider from
    // touching fixtures that DestroyBody has already freed.
    std::vector<Collider2D*> shapes = std::move(impl->shapes);
    impl->shapes.clear();
    for (Collider2D* c : shapes) {
        c->Internal_Impl()->fixtures.clear();  // they go with the body
        c->Internal_Impl()->owner = nullptr;
    }
    _s->world.DestroyBody(impl->body);
    impl->body = nullptr;
    // Shapes that go with the body are not set up again as static ones.
    for (Collider2D* c : shapes) {
        RemoveCollider(*c);
        // With this body's `world` null, the shape attaches to a registered body further up, or
        // becomes static if there is none.
        if (c->IsActiveAndEnabled() && !c->Object().Internal_Destroying()) AddCollider(*c);
    }
}

void PhysicsWorld2D::AddCollider(Collider2D& c) {
    auto* impl = c.Internal_Impl();
    if (impl->world) return;
    impl->world = this;
    impl->slot = _s->colliders.size();
    _s->colliders.push_back(&c);
    SceneObject& o = c.Object();
    impl->scale = o.WorldScale();
    impl->owner = FindOwner(c, this);
    if (impl->owner) {
        impl->owner->Internal_Impl()->shapes.push_back(&c);
    } else {
        impl->position = XY(o.Position());
        impl->angle = AngleOf(o);
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = B2(impl->position);
        def.angle = impl->angle * kDegToRad;
        impl->staticBody = _s->world.CreateBody(&def);
    }
    BuildFixtures(c);
    // Creating fixtures can make Box2D recompute the mass from density, so the body's own mass is
    // set again afterwards.
    if (impl->owner) ApplyMass(*impl->owner);
}

void PhysicsWorld2D::RemoveCollider(Collider2D& c) {
    auto* impl = c.Internal_Impl();
    if (impl->world != this) return;
    SwapRemove(_s->colliders, impl->slot);
    impl->world = nullptr;
    if (Rigidbody2D* owner = impl->owner) {
        auto* bi = owner->Internal_Impl();
        bi->shapes.erase(std::remove(bi->shapes.begin(), bi->shapes.end(), &c), bi->shapes.end());
        for (b2Fixture* f : impl->fixtures) bi->body->DestroyFixture(f);
        ApplyMass(*owner);
    }
    if (impl->staticBody) _s->world.DestroyBody(impl->staticBody);
    impl->staticBody = nullptr;
    impl->fixtures.clear();
    impl->owner = nullptr;
}

void PhysicsWorld2D::ColliderChanged(Collider2D& c) {
    if (c.Internal_Impl()->world != this) return;
    RemoveCollider(c);
    AddCollider(c);
}

void PhysicsWorld2D::BuildFixtures(Collider2D& c) {
    auto* impl = c.Internal_Impl();
    b2Body* body = impl->owner ? impl->owner->Internal_Impl()->body : impl->staticBody;
    const SceneObject& o = c.Object();
    Vec2 origin{body->GetPosition().x, body->GetPosition().y};
    float bodyAngle = body->GetAngle() * kRadToDeg;
    // Goes from the shape's object through world space into the body's frame, so shapes on child
    // objects land in the right place.
    auto local = [&](Vec2 p) { return Relative(XY(o.TransformPoint({p.x, p.y, 0})), origin, bodyAngle); };
    Vec3 s = impl->scale;
    b2FixtureDef def;
    def.friction = c.Friction();
    def.restitution = c.Bounciness();
    def.density = c.Density();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    auto add = [&](const b2Shape& shape) {
        // Box2D clones the shape in CreateFixture, so a local one will do.
        def.shape = &shape;
        impl->fixtures.push_back(body->CreateFixture(&def));
    };
    Vec2 offset = c.Offset();
    if (auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
        // Mirrored scales count by their size, and a flat box keeps a small thickness: size 2 at
        // scale -1.5 gives a half extent of 1.5.
        float hx = std::max(1e-3f, std::fabs(box->Size().x * s.x) * 0.5f);
        float hy = std::max(1e-3f, std::fabs(box->Size().y * s.y) * 0.5f);
        b2PolygonShape shape;
        shape.SetAsBox(hx, hy, local(offset), (AngleOf(o) - bodyAngle) * kDegToRad);
        add(shape);
    } else if (auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) {
        b2CircleShape shape;
        // A circle can't become an ellipse, so the larger scale decides: radius 0.5 at scale (2,
        // 3) gives 1.5.
        shape.m_radius = std::max(1e-3f, circle->Radius() * std::max(std::fabs(s.x), std::fabs(s.y)));
        shape.m_p = local(offset);
        add(shape);
    } else if (auto* edge = dynamic_cast<const EdgeCollider2D*>(&c)) {
        const std::vector<float>& p = edge->Points();
        // Points are flat x, y pairs, and each segment shares its start with the previous one's
        // end. Six numbers give two segments; fewer than four give none.
        for (size_t i = 0; i + 3 < p.size(); i += 2) {
            b2Vec2 a = local(Vec2{p[i], p[i + 1]} + offset), b = local(Vec2{p[i + 2], p[i + 3]} + offset);
            // Skips segments shorter than about 0.0001 units.
            if (b2DistanceSquared(a, b) < 1e-8f) continue;
            b2EdgeShape shape;
            shape.SetTwoSided(a, b);
            add(shape);
        }
    }
}

void PhysicsWorld2D::ApplyMass(Rigidbody2D& rb) {
    b2Body* body = rb.Internal_Impl()->body;
    if (body->GetType() != b2_dynamicBody) return;
    // Starts again from the mass, centre and inertia that the current shapes give.
    body->ResetMassData();
    // The body weighs what its mass field says, however dense its shapes are.
    b2MassData md;
    body->GetMassData(&md);
    float mass = rb.Mass() > 0 ? rb.Mass() : 1.0f;
    // Inertia grows in proportion to mass: shapes weighing 4 with inertia 2, on a body of mass 10,
    // end up with inertia 5. A mass field of zero or less counts as 1.
    if (md.mass > 0 && md.I > 0) md.I *= mass / md.mass;
    md.mass = mass;
    body->SetMassData(&md);
}

void PhysicsWorld2D::BodyChanged(Rigidbody2D& rb) {
    auto* impl = rb.Internal_Impl();
    if (impl->world != this) return;
    if (Locked()) {
        // Box2D can't change a body's type during its step, so the whole change waits until Step
        // has finished simulating. The Ref lets Step skip a body that is gone by then.
        _s->deferred.emplace_back(&rb);
        return;
    }
    b2Body* body = impl->body;
    b2BodyType type = ToB2(rb.BodyType());
    if (body->GetType() != type) body->SetType(type);
    body->SetGravityScale(rb.GravityScale());
    body->SetLinearDamping(rb.LinearDrag());
    body->SetAngularDamping(rb.AngularDrag());
    ApplyMass(rb);
    body->SetAwake(true);
}

void PhysicsWorld2D::HandOverMoved() { WorldRoster<PhysicsWorld2D>::PassOn(*this, _scene, _s->bodies, _s->colliders); }

void PhysicsWorld2D::SyncFromScene() {
    State& s = *_s;
    // Objects that changed scene reach their new world before this world looks at anything.
    WorldRoster<PhysicsWorld2D>::Current().HandOverMoved();
    // Collected first, because ColliderChanged reorders `colliders` while it would still be
    // iterated.
    std::vector<Collider2D*> changed;
    for (Collider2D* c : s.colliders) {
        auto* impl = c->Internal_Impl();
        const SceneObject& o = c->Object();
        if (o.WorldScale() != impl->scale) {
            changed.push_back(c);
            continue;
        }
        // A shape on a body has no placement of its own to follow; it moves with that body.
        if (!impl->staticBody) continue;
        Vec2 p = XY(o.Position());
        float a = AngleOf(o);
        if (p == impl->position && a == impl->angle) continue;
        impl->position = p;
        impl->angle = a;
        impl->staticBody->SetTransform(B2(p), a * kDegToRad);
    }
    for (Collider2D* c : changed) ColliderChanged(*c);
    for (Rigidbody2D* rb : s.bodies) {
        auto* impl = rb->Internal_Impl();
        const SceneObject& o = rb->Object();
        Vec2 p = XY(o.Position());
        float a = AngleOf(o);
        if (p == impl->position && a == impl->angle) continue;
        impl->position = p;
        impl->angle = a;
        impl->body->SetTransform(B2(p), a * kDegToRad);
        // SetTransform does not wake a sleeping body, which would otherwise hang where code put
        // it.
        impl->body->SetAwake(true);
    }
}

void PhysicsWorld2D::Step(float dt) {
    State& s = *_s;
    // The lock check also turns away a step requested from inside a running one.
    if (dt <= 0 || Locked()) return;
    SyncFromScene();
    // Eight velocity and three position iterations.
    s.world.Step(dt, 8, 3);
    std::vector<Ref<Rigidbody2D>> deferred = std::move(s.deferred);
    s.deferred.clear();
    for (auto& r : deferred)
        if (Rigidbody2D* rb = r.Get()) BodyChanged(*rb);
    for (Rigidbody2D* rb : s.bodies) {
        auto* impl = rb->Internal_Impl();
        b2Body* body = impl->body;
        // Static and sleeping bodies have not moved, so their objects are left alone.
        if (body->GetType() == b2_staticBody || !body->IsAwake()) continue;
        SceneObject& o = rb->Object();
        b2Vec2 p = body->GetPosition();
        float degrees = body->GetAngle() * kRadToDeg;
        o.SetPosition({p.x, p.y, o.Position().z});
        o.SetRotation(Quat::AngleAxis(degrees, {0, 0, 1}));
        // Reads the placement back from the object instead of keeping Box2D's numbers, since
        // conversion may round. The exact comparison in SyncFromScene would otherwise take the
        // difference for a move by code.
        impl->position = XY(o.Position());
        impl->angle = AngleOf(o);
    }
}

}  // namespace platform
