#pragma once
#include <vector>

#include "game/economy/Amount.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace platform {
class Collider;
class ParticleEffect;
class Rigidbody;
class TextLabel;
}  // namespace platform
class Level;
class MultipleArea;

// A numbered ball of the field. It flies straight with gravity off until its first contact,
// then falls with gravity at a fixed speed, its speed capped every physics step. Bumpers add
// to its number, multiplier areas copy it, and the goal turns it into money. A ball that has
// rested in one spot outside the goal for kRestSeconds (caught in a pocket of the walls, or on
// top of a bumper) leaves the field as a lost one does, paying nothing.
class Ball : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnContactBegin(const platform::Collision& c) override;
    void OnTriggerEntry(platform::Collider& other) override;

    // Right after the level creates the ball: number, label, gravity off.
    void Init(Level* level, Amount initNumber);
    // A bumper hit: adds `number`, shows the "+" popup, and after 2 s of flight lets the areas
    // that copied the ball copy it again.
    void AddNumber(Amount number);
    // A multiplier area: `count` copies beside this ball, once per area.
    void AddBall(int count, MultipleArea* area);

    Amount currentNumber() const { return _currentNumber; }
    platform::Rigidbody* body() const { return _body.Get(); }
    Level* level() const { return _level.Get(); }
    // Physics seconds since creation or since the area list was last cleared.
    float timer() const { return _timer; }

    // A ball that stays within kRestRadius world units of one point this long has come to rest.
    static constexpr float kRestSeconds = 5;
    static constexpr float kRestRadius = 0.3f;

private:
    void ShowNumber();
    // The level a ball can leave: far past this distance from its level's root it is removed.
    bool OutOfBounds() const;
    // Counts the physics seconds spent near one point; true once the ball has rested there.
    bool Resting();
    // Leaves the field without paying: gone at the end of the frame.
    void Remove();

    platform::Ref<platform::TextLabel> _numberText;
    platform::Vec2 _randomOffset{0.5f, 0.5f};
    // Only y is read: the cap on the length of the velocity.
    platform::Vec2 _maxVerticalSpeed{-10, 10};
    float _velocityAfterFirstCollison = 8;
    platform::Ref<platform::ParticleEffect> _x2Effect;
    // Distance from the level's root beyond which a ball has left the field for good.
    float _removeDistance = 40;

    Amount _currentNumber = 1;
    platform::Ref<Level> _level;
    platform::Ref<platform::Rigidbody> _body;
    float _timer = 0;
    std::vector<platform::Ref<MultipleArea>> _areaList;
    bool _reachedGoal = false;
    platform::Vec3 _restPoint{1e30f, 1e30f, 0};
    float _restTime = 0;
};
