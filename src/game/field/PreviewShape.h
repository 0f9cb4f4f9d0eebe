#pragma once
#include "platform/math/Vec3.h"

// What the trajectory preview copies of a bumper: where it stands, its overall (world) scale,
// whether balls pass through it (a bumper still in the tray), and its own active flag.
struct PreviewShape {
    platform::Vec3 position;
    platform::Vec3 scale{1, 1, 1};
    bool trigger = false;
    bool active = true;
};
