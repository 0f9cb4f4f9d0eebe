#pragma once

namespace platform {

class Painter;

// Draws the UI: root canvases of the main and persistent scenes, camera canvases first, then
// overlay canvases, each group by sorting order (then by the order they were enabled); within a
// canvas, graphics in hierarchy order, so children cover their parents.
class UiRenderer {
public:
    static void Draw(Painter& painter);
};

}  // namespace platform
