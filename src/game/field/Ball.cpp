/*
 * Runs one ball from its start to its end. Init gives it a level and a number, bumps raise the
 * number through AddNumber, and AddBall spawns copies that carry the number on. A ball ends in one
 * of two ways: in the goal, where the level turns it into cash, or through Remove, which pays
 * nothing. The list of areas already used and the timer link the two middle steps, since only a
 * bump late enough clears the list.
 */
#include "game/field/Ball.h"

#include <algorithm>

#include "game/economy/PriceText.h"
#include "game/field/BallFlight.h"
#include "game/field/Level.h"
#include "game/field/MultipleArea.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/TextLabel.h"

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<Ball>("Ball");

constexpr const char* kGoalTag = "Goal";
// Physics seconds after which a bumper hit lets areas copy the ball again.
constexpr float kAreaListLifetime = 2;
// Seconds a ball lingers, inactive, after the goal.
constexpr double kGoalDestroyDelay = 3;
}  // namespace

void Ball::Fields(platform::FieldVisitor& f) {
    f("_numberText", _numberText);
    f("_randomOffset", _randomOffset);
    f("_maxVerticalSpeed", _maxVerticalSpeed);
    f("_velocityAfterFirstCollison", _velocityAfterFirstCollison);
    f("_x2Effect", _x2Effect);
    f("_removeDistance", _removeDistance);
}

// Each use of the body checks for null, so a ball without a rigidbody just skips the flight steps.
void Ball::OnCreate() { _body = Object().GetBehaviour<platform::Rigidbody>(); }

void Ball::Init(Level* level, Amount initNumber) {
    _currentNumber = initNumber;
    _level = level;
    ShowNumber();
    if (platform::Rigidbody* b = _body.Get()) b->SetUseGravity(false);
}

void Ball::ShowNumber() {
    if (platform::TextLabel* t = _numberText.Get()) t->SetText(CompactAmountText(_currentNumber));
}

void Ball::AddNumber(Amount number) {
    _currentNumber = SaturatingAdd(_currentNumber, number);
    ShowNumber();
    if (Level* level = _level.Get()) level->CreateAddNumberText(*this, number);
    // The timer runs from the last clearing, not from the last copy: a bump at 1.5 s leaves the
    // list alone, one at 2.1 s empties it and starts the count again.
    if (_timer >= kAreaListLifetime) {
        _areaList.clear();
        _timer = 0;
    }
}

void Ball::AddBall(int count, MultipleArea* area) {
    if (std::find(_areaList.begin(), _areaList.end(), platform::Ref<MultipleArea>(area)) != _areaList.end()) return;
    // Listed before the count is checked, so an area with a count of 0 is used up as well. The
    // count is of extra balls: 2 leaves three in play.
    _areaList.emplace_back(area);
    if (count < 1) return;
    platform::SceneObject& self = Object();
    platform::Rigidbody* body = _body.Get();
    for (int i = 0; i < count; ++i) {
        // x first, then y: the order fixes which random numbers each offset gets.
        float dx = platform::Random::Range(-_randomOffset.x, _randomOffset.x);
        float dy = platform::Random::Range(-_randomOffset.y, _randomOffset.y);
        platform::SceneObject& copyObject =
            platform::Instantiate(self, self.Parent(), self.Position() + platform::Vec3{dx, dy, 0}, self.Rotation());
        Ball* copy = copyObject.GetBehaviour<Ball>();
        if (!copy) continue;
        copy->_level = _level;
        copy->_currentNumber = _currentNumber;
        copy->ShowNumber();
        if (platform::Rigidbody* copyBody = copy->_body.Get(); copyBody && body) {
            // Gravity and both velocities are carried over so that the copy continues the
            // original's flight instead of starting a new one.
            copyBody->SetUseGravity(body->UseGravity());
            copyBody->SetVelocity(body->Velocity());
            copyBody->SetAngularVelocity(body->AngularVelocity());
        }
        // The copy appears within _randomOffset of the original, so it may touch the same area at
        // once; without this entry it would be copied there again.
        copy->_areaList.emplace_back(area);
        if (platform::ParticleEffect* fx = copy->_x2Effect.Get()) fx->Play();
    }
}

void Ball::OnContactBegin(const platform::Collision&) {
    if (platform::Rigidbody* b = _body.Get()) BallFlight::OnContact(*b, _velocityAfterFirstCollison);
}

void Ball::OnPhysicsStep() {
    if (platform::Rigidbody* b = _body.Get()) BallFlight::CapSpeed(*b, _maxVerticalSpeed.y);
    _timer += platform::Time::FixedDelta();
    // Lost through a gap in the field or by tunnelling, or held for good where it rests: it can
    // never reach the goal.
    if (OutOfBounds() || Resting()) Remove();
}

void Ball::Remove() {
    Object().SetActive(false);
    platform::Destroy(Object());
}

// Call it once per physics step, as each call adds a step to the rest time. Movement is measured
// from a fixed point, not from the last position: jitter inside kRestRadius keeps the clock
// running, while a slow drift eventually leaves the radius and restarts it.
bool Ball::Resting() {
    const platform::Vec3 p = Object().Position();
    if ((p - _restPoint).Length() > kRestRadius) {
        _restPoint = p;
        _restTime = 0;
        return false;
    }
    _restTime += platform::Time::FixedDelta();
    return _restTime >= kRestSeconds;
}

bool Ball::OutOfBounds() const {
    Level* level = _level.Get();
    // A _removeDistance of 0 or less turns the check off.
    if (!level || _removeDistance <= 0) return false;
    return (Object().Position() - level->Object().Position()).Length() > _removeDistance;
}

void Ball::OnTriggerEntry(platform::Collider& other) {
    if (_reachedGoal || other.Object().Tag() != kGoalTag) return;
    // Set before the cash is created, so a second goal trigger during the delay pays nothing.
    _reachedGoal = true;
    if (Level* level = _level.Get()) level->CreateCash(*this);
    Object().SetActive(false);
    platform::Destroy(Object(), kGoalDestroyDelay);
}
