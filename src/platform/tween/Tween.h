#pragma once
#include <functional>
#include <memory>

#include "platform/core/Routine.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/tween/TweenCore.h"

namespace platform {

class SceneObject;
class Tracked;

// Handle of a tween; weak, so a finished tween's handle just reads as inactive.
// Builders return the handle so calls chain: Tween::Move(o, p, 0.1f).SetEase(Ease::OutSine).
// A tween plays from the frame it is created; its start value is read at its first step,
// unless a FromTo form gave one, which is written at once.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> core) : _core(core) {}

    static Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    static Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
    static Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
    static Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
    static Tween FromTo(std::function<void(float)> set, float start, float end, float duration);
    static Tween FromTo(std::function<void(Vec3)> set, Vec3 start, Vec3 end, float duration);
    static Tween FromTo(std::function<void(Color)> set, Color start, Color end, float duration);

    // Placement tweens of a scene object; they end quietly if the object is destroyed.
    static Tween Move(SceneObject& o, Vec3 end, float duration);
    static Tween LocalMove(SceneObject& o, Vec3 end, float duration);
    static Tween Scale(SceneObject& o, Vec3 end, float duration);
    // Punch: away from the rest value by `punch` and back, `vibrato` oscillations, negative
    // swings scaled by `elasticity` (0..1); ends exactly at the rest value.
    static Tween Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration,
                       int vibrato = 10, float elasticity = 1);
    static Tween PunchScale(SceneObject& o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
    // Calls `fn` after `seconds`; real time by default.
    static Tween DelayedCall(float seconds, std::function<void()> fn, bool realtime = true);

    Tween& SetEase(Ease e);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is an offset from the start value.
    Tween& SetRelative(bool on = true);
    // Steps with real time instead of game time.
    Tween& SetRealtime(bool on = true);
    Tween& SetTarget(const Tracked& target);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);

    void Complete();
    // Stops without completing; no callbacks.
    void Kill();
    void Pause();
    void Play();
    bool IsActive() const;
    bool IsPlaying() const;
    // co_await tween.WaitForCompletion() in a routine: resumes once it completed or was killed.
    WaitUntil WaitForCompletion() const;

    std::shared_ptr<TweenCore> Core() const { return _core.lock(); }
    explicit operator bool() const { return IsActive(); }

private:
    std::weak_ptr<TweenCore> _core;
};

}  // namespace platform
