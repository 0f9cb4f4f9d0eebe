/*
 * Simulates and draws bursts of discs that fly outwards, are pulled by gravity, shrink and fade.
 * Play appends to one particle list, OnFrame moves and expires its entries, and Draw reads it.
 * Whenever the list may have filled or emptied, the resting flag is set again to match, which
 * takes the effect in or out of the draw order.
 */
#include "platform/render/ParticleEffect.h"

#include <cmath>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/DrawContext.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<ParticleEffect>("ParticleEffect");
}

void ParticleEffect::Fields(FieldVisitor& f) {
    Renderer::Fields(f);
    f("count", _count);
    f("speed", _speed);
    f("lifetime", _lifetime);
    f("size", _size);
    f("color", _color);
    f("gravity", _gravity);
}

// Between bursts an effect draws nothing: it rests out of the draw order (a ball's effect mostly).
void ParticleEffect::OnEnable() {
    // Set before the base call, which queues only a renderer that is not resting.
    SetResting(_particles.empty());
    Renderer::OnEnable();
}

void ParticleEffect::Play() {
    Vec3 origin = Object().Position();
    for (int i = 0; i < _count; ++i) {
        float angle = Random::Range(0.0f, 6.2831853f);
        float speed = _speed * Random::Range(0.5f, 1.0f);
        _particles.push_back({origin, Vec3{std::cos(angle), std::sin(angle), 0} * speed, 0});
    }
    SetResting(_particles.empty());
}

void ParticleEffect::OnFrame() {
    if (_particles.empty()) return;
    float dt = Runtime::Current().DeltaTime();
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity.y += _gravity * dt;
        p.position += p.velocity * dt;
    }
    // A lifetime of zero or less drops a particle on its first frame.
    std::erase_if(_particles, [this](const Particle& p) { return p.age >= _lifetime; });
    SetResting(_particles.empty());
}

void ParticleEffect::Draw(DrawContext& ctx) {
    float radius = _size * 0.5f * ctx.PixelsPerUnit();
    for (const Particle& p : _particles) {
        float left = _lifetime > 0 ? 1 - p.age / _lifetime : 0;
        Color c = _color;
        c.a *= left;
        // Halfway through its life a disc has half its alpha and three quarters of its radius.
        ctx.painter.FillCircle(ctx.ToScreen(p.position), radius * (0.5f + 0.5f * left), c);
    }
}

}  // namespace platform
