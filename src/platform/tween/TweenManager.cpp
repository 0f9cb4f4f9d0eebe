#include "platform/tween/TweenManager.h"

#include <algorithm>

namespace platform {

void TweenManager::Step(float gameDelta, float realDelta) {
    // Tweens created by callbacks during this pass start stepping next frame.
    size_t n = _tweens.size();
    for (size_t i = 0; i < n; ++i) {
        TweenCore* t = _tweens[i].get();
        if (t->inSequence || !t->Active() || t->paused) continue;
        t->Advance(t->realtime ? realDelta : gameDelta);
    }
    std::erase_if(_tweens, [](const std::shared_ptr<TweenCore>& t) { return t->inSequence || !t->Active(); });
}

void TweenManager::KillAll() {
    for (auto& t : _tweens) t->killed = true;
    _tweens.clear();
}

}  // namespace platform
