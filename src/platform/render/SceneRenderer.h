#pragma once

namespace platform {

class Painter;

// Draws one frame of the runtime's scenes: the main camera's background, the field renderers of the
// main and persistent scenes (back to front by world z, then by order), then the UI canvases
// (camera canvases, then overlay canvases, each by sorting order). Scenes beside the main one (the
// trajectory preview's world) are simulated, never drawn.
class SceneRenderer {
public:
    static void Draw(Painter& painter);
    // The field alone (no background, no UI); for benchmarks and tests.
    static void DrawField(Painter& painter);
};

}  // namespace platform
