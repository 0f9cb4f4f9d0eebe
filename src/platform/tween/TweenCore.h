#pragma once
#include <functional>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"

namespace platform {

enum class LoopType { Restart, Yoyo };

// One running tween or sequence, owned by the tween manager (or by its sequence).
// Advance consumes time and hands back what is left past the end, so a sequence passes the
// leftover on without drift.
class TweenCore {
public:
    virtual ~TweenCore() = default;

    float duration = 0;
    Ease ease = Ease::Default;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool realtime = false;
    bool paused = false;
    bool killed = false;
    bool completed = false;
    bool inSequence = false;
    std::shared_ptr<LifeToken> target;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    float Advance(float dt);
    // Jumps to the end state and fires the completion callback (a no-op once finished).
    virtual void Complete();
    bool Active() const { return !killed && !completed; }
    // Total length with every loop; -1 for endless loops.
    float FullDuration() const { return loops < 0 ? -1.0f : duration * static_cast<float>(loops); }

protected:
    // Captures start values; runs at the first step (or at Complete), not at creation.
    virtual void Begin() {}
    // Writes the value at eased progress e of one loop.
    virtual void Apply(float e) = 0;
    bool TargetGone() const { return target && !target->alive; }
    void Finish();
    void EnsureBegun() {
        if (!_begun) {
            _begun = true;
            Begin();
        }
    }
    void ApplyProgress(float t);

    bool _begun = false;
    float _elapsed = 0;
    int _loop = 0;
};

}  // namespace platform
