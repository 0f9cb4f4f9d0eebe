#pragma once
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/render/Renderer.h"

namespace platform {

// A burst of particles from the object's position when played (merge, shot, upgrade and
// completion effects). Particles move in world units and fade out over their lifetime; their
// directions come from the seeded random source, so headless runs repeat exactly.
// Editor fields: count, speed, lifetime, size, color, gravity, plus the Renderer fields.
class ParticleEffect : public Renderer {
public:
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnFrame() override;
    void Draw(DrawContext& ctx) override;
    // Starts a new burst; particles of an earlier burst keep flying.
    void Play();
    bool IsPlaying() const { return !_particles.empty(); }
    size_t ParticleCount() const { return _particles.size(); }

private:
    int _count = 16;
    float _speed = 3;
    float _lifetime = 0.6f;
    float _size = 0.15f;
    Color _color{1, 0.9f, 0.3f, 1};
    float _gravity = -4;
    struct Particle {
        Vec3 position, velocity;
        float age = 0;
    };
    std::vector<Particle> _particles;
};

}  // namespace platform
