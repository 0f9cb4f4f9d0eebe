#pragma once
#include <functional>

#include "platform/tween/Tween.h"

namespace platform {

// A timeline of tweens, intervals and callbacks that plays as one tween.
// Append places after everything so far; Join starts with the last appended item.
class Sequence : public Tween {
public:
    Sequence() = default;
    static Sequence Create();

    Sequence& Append(Tween t);
    Sequence& Join(Tween t);
    Sequence& Insert(float at, Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);

private:
    explicit Sequence(std::shared_ptr<TweenCore> core) : Tween(core) {}
};

}  // namespace platform
