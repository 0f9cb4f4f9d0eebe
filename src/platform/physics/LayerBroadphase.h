#pragma once
#include <memory>

class btBroadphaseInterface;

namespace platform {

// A broadphase that never looks for pairs inside a layer that does not collide with itself.
// Objects on such a layer (the field's balls, thousands of them at times, overlapping freely)
// share a tree of their own that is tested against the other trees only, so a step costs time
// in proportion to the number of balls instead of to the number of ball-ball overlaps.
std::unique_ptr<btBroadphaseInterface> CreateLayerBroadphase();

}  // namespace platform
