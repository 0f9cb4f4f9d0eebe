#pragma once
#include "platform/math/Color.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace platform {
class Material;
}

// Small helpers around tween handles and material emission.
class TweenUtils {
public:
    // Kills the tween if it is playing (without completing it) and clears the handle in every
    // case: a paused tween is forgotten but left alive.
    static void Kill(platform::Tween& tweener);
    static void Kill(platform::Sequence& seq);
    // Kills the old sequence as Kill does, then stores a new empty sequence in `seq` and returns it.
    static platform::Sequence KillAndNew(platform::Sequence& seq);

    // Tweens the material's "_EmissionColor" from its present value to `color` over `duration`
    // seconds; the caller sets ease, loops and callbacks on the result. The material must outlive
    // the tween: give it the owning renderer with SetTarget when that may be destroyed first.
    static platform::Tween DOEmmison(platform::Material& self, platform::Color color, float duration);
    static platform::Color GetEmmisionColor(const platform::Material& self);
    static void SetEmmisionColor(platform::Material& self, platform::Color color);
};
