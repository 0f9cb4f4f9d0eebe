/*
 * Turns elapsed time into eased progress, loops and completion; derived cores supply Begin and
 * Apply, and a vanished target kills the tween before either runs.
 */
#include "platform/tween/TweenCore.h"

namespace platform {

void TweenCore::ApplyProgress(float t) {
    // Odd loops run mirrored under Yoyo: at t = 0.25 the second loop applies 0.75.
    bool backwards = loopType == LoopType::Yoyo && (_loop % 2) == 1;
    Apply(EaseValue(ease, backwards ? 1 - t : t));
}

void TweenCore::Finish() {
    completed = true;
    if (onUpdate) onUpdate();
    if (onComplete) onComplete();
}

float TweenCore::Advance(float dt) {
    if (!Active()) return dt;
    if (TargetGone()) {
        killed = true;
        return 0;
    }
    EnsureBegun();
    _elapsed += dt;
    for (;;) {
        if (duration > 0 && _elapsed < duration) {
            ApplyProgress(_elapsed / duration);
            if (onUpdate) onUpdate();
            return 0;
        }
        // Time past the end carries into the next loop: 0.5 elapsed of 0.4 leaves 0.1.
        float over = duration > 0 ? _elapsed - duration : _elapsed;
        ApplyProgress(1);
        ++_loop;
        if (loops >= 0 && _loop >= loops) {
            Finish();
            return over;
        }
        if (duration <= 0) return 0;  // an endless zero-length loop just holds its end value
        _elapsed = over;
        if (loopType == LoopType::Restart) {
            // Clearing the flag makes Begin run again for the new loop.
            _begun = false;
            EnsureBegun();
        }
    }
}

void TweenCore::Complete() {
    if (!Active()) return;
    if (TargetGone()) {
        killed = true;
        return;
    }
    EnsureBegun();
    if (loops >= 0) _loop = loops - 1;
    ApplyProgress(1);
    Finish();
}

}  // namespace platform
