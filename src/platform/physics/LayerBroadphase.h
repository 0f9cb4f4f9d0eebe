#pragma once
#include <memory>

class btBroadphaseInterface;

namespace platform {

// A broadphase that never looks for pairs inside a layer that does not collide with itself.
// Objects on such a layer (the field's balls, thousands of them at times, overlapping freely)
// are kept in a plain list; each one that moved looks itself up in a uniform grid of the other
// objects (the walls and bumpers of a field), so a step costs time in proportion to the number
// of balls, with no tree of balls to keep in shape and no ball-ball pairs.
std::unique_ptr<btBroadphaseInterface> CreateLayerBroadphase();

}  // namespace platform
