#pragma once
#include "platform/core/Behaviour.h"

namespace Orvane::HyperCasual {

// Placed in a scene: on its first frame, creates the ad wrapper from its object template and
// keeps it across scene changes, unless an active wrapper already exists in a loaded scene.
class ScalabilityAdWrapperLauncher : public platform::Behaviour {
public:
    static constexpr const char* kTemplatePath = "Orvane/HyperCasual/Prefabs/ScalabilityAdWrapper";
    void OnFirstFrame() override;
};

}  // namespace Orvane::HyperCasual
