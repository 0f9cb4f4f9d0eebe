#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"

namespace platform {

class Camera;
class Graphic;

// WorldAnchored: a camera canvas centred each frame on the screen point of its parent object's
// world position (through its worldCamera, else the main camera), so a button follows a nail or
// a shooter in the field. It is laid out and hit-tested in screen pixels like the others.
enum class CanvasMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldAnchored = 2 };

// Root of a UI tree. Overlay canvases draw above the field in `sortingOrder` (higher on top);
// camera canvases draw as if in front of `worldCamera`. Events are tried on the topmost canvas first.
// Editor fields: mode, sortingOrder, referenceResolution (the canvas scaler; default 540 x 960).
//
// Layout: a root canvas places its object at the screen centre with a scale of ScaleFactor, so
// world positions of UI objects below it are screen pixels (origin bottom-left) and local
// positions are canvas pixels. Camera canvases are laid out the same way and drawn under the
// overlay canvases. A canvas below another canvas is part of that canvas.
class Canvas : public Behaviour {
public:
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    CanvasMode Mode() const { return _mode; }
    void SetMode(CanvasMode m) { _mode = m; }
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int o) { _sortingOrder = o; }
    Camera* WorldCamera() const;
    void SetWorldCamera(Camera* c);
    Vec2 ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vec2 r) { _referenceResolution = r; }
    // Screen pixels per canvas pixel: the reference resolution just fits the screen.
    float ScaleFactor() const;
    // The canvas rectangle in canvas pixels (the screen divided by the scale factor).
    Vec2 CanvasSize() const;
    // The canvas that owns this one's tree: itself unless it sits below another canvas.
    bool IsRoot() const;

    // Places the canvas and follows screen-size changes in its rectangles.
    void Layout();
    // Lays out every enabled root canvas.
    static void LayoutAll();
    // The renderer's layout, after the frame's updates and before drawing.
    static void LayoutBeforeDrawing();
    // The event system's layout at the start of a frame: skipped when the previous frame was
    // drawn (and so laid out after everything moved) and the screen kept its size.
    static void LayoutIfStale();
    // Enabled graphics of this canvas's tree in draw order (parents before children).
    void CollectGraphics(std::vector<Graphic*>& out) const;
    // Enabled canvases in the order they were enabled.
    static const std::vector<Canvas*>& All();

private:
    CanvasMode _mode = CanvasMode::ScreenSpaceOverlay;
    int _sortingOrder = 0;
    Vec2 _referenceResolution{540, 960};
    Ref<Camera> _worldCamera;
};

}  // namespace platform
