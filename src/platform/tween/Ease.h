#pragma once
#include <string>

namespace platform {

// Standard ease curves. Default is the library's default ease: out-quad.
enum class Ease {
    Default, Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    InElastic, OutElastic, InOutElastic,
};

// Eased progress for t in [0, 1]; 0 maps to 0 and 1 to 1.
float EaseValue(Ease ease, float t);
// "OutBack", "InOutQuad", ...; Default for an unknown name (and `known` set false).
Ease EaseFromName(const std::string& name, bool* known = nullptr);

}  // namespace platform
