#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"

namespace platform {
class Rigidbody;
}

// The flight rules of a ball without its number: the trajectory preview's probe, so that the
// predicted path bends the way a real ball's does.
class BallBase : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnContactBegin(const platform::Collision& c) override;

    // Caps the length of the velocity; the preview calls it after every simulated step.
    void CheckVelocity();
    platform::Rigidbody* body() const { return _body.Get(); }

private:
    float _velocityAfterFirstCollison = 8;
    platform::Vec2 _maxVerticalSpeed{-10, 10};
    platform::Ref<platform::Rigidbody> _body;
};
