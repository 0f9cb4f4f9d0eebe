#pragma once
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"

namespace platform {

// A burst of particles from the object's position when played (merge, shot, upgrade and
// completion effects). Editor fields: count, speed, lifetime, size, color, gravity.
class ParticleEffect : public Behaviour {
public:
    void Fields(FieldVisitor& f) override;
    void OnFrame() override;
    void Play();
    bool IsPlaying() const;

private:
    int _count = 16;
    float _speed = 3;
    float _lifetime = 0.6f;
    float _size = 0.15f;
    Color _color{1, 0.9f, 0.3f, 1};
    float _gravity = -4;
    struct Particle;
    std::vector<Particle>* _particles = nullptr;
};

}  // namespace platform
