#pragma once
#include <memory>
#include <vector>

#include "platform/tween/TweenCore.h"

namespace platform {

// Steps every running tween once per frame (game time, or real time for real-time tweens).
class TweenManager {
public:
    void Add(std::shared_ptr<TweenCore> t) { _tweens.push_back(std::move(t)); }
    void Step(float gameDelta, float realDelta);
    size_t Count() const { return _tweens.size(); }
    void KillAll();

private:
    std::vector<std::shared_ptr<TweenCore>> _tweens;
};

}  // namespace platform
