#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"

namespace platform {

class Camera;

enum class CanvasMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

// Root of a UI tree. Overlay canvases draw above the field in `sortingOrder` (higher on top);
// camera canvases draw as if in front of `worldCamera`. Events are tried on the topmost canvas first.
// Editor fields: mode, sortingOrder, referenceResolution (the canvas scaler; default 540 x 960).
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
    // Screen pixels per canvas pixel (matches the screen height to the reference height).
    float ScaleFactor() const;

private:
    CanvasMode _mode = CanvasMode::ScreenSpaceOverlay;
    int _sortingOrder = 0;
    Vec2 _referenceResolution{540, 960};
    Ref<Camera> _worldCamera;
};

}  // namespace platform
