/*
 * Raycasters append themselves to one shared list on enable and erase themselves on disable, so
 * the reference from All() changes under a caller that toggles raycasters while looping.
 */
#include "platform/ui/BaseRaycaster.h"

#include <algorithm>

#include "platform/core/RunInstances.h"
#include "platform/render/Camera.h"

namespace platform {

namespace {
std::vector<BaseRaycaster*>& Registry() { return RunInstances<BaseRaycaster>(); }
}  // namespace

void BaseRaycaster::OnEnable() { Registry().push_back(this); }

void BaseRaycaster::OnDisable() { std::erase(Registry(), this); }

Camera* BaseRaycaster::EventCamera() const { return Camera::Main(); }

const std::vector<BaseRaycaster*>& BaseRaycaster::All() { return Registry(); }

}  // namespace platform
