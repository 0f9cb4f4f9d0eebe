#pragma once
#include "platform/core/Behaviour.h"
#include "platform/math/Vec2.h"

namespace platform {

// Layout rectangle of a UI element, relative to its parent's rectangle (the canvas at the top).
// Anchors are fractions of the parent rectangle; the pivot is the fraction of this rectangle that
// sits at the anchored position. Units are canvas pixels (reference resolution of the scaler).
// Editor fields: anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta.
class RectTransform : public Behaviour {
public:
    void Fields(FieldVisitor& f) override;

    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    Vec2 Pivot() const { return _pivot; }
    Vec2 AnchoredPosition() const { return _anchoredPosition; }
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(Vec2 v) { _anchorMin = v; }
    void SetAnchorMax(Vec2 v) { _anchorMax = v; }
    void SetPivot(Vec2 v) { _pivot = v; }
    void SetAnchoredPosition(Vec2 v) { _anchoredPosition = v; }
    void SetSizeDelta(Vec2 v) { _sizeDelta = v; }

    // Width and height in canvas pixels.
    Vec2 Size() const;
    // The rectangle in screen pixels (origin bottom-left): x, y of the bottom-left corner, w, h.
    struct ScreenRect {
        float x, y, w, h;
        bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };
    ScreenRect ScreenRectangle() const;
    // A screen point to a point in this rectangle's local space (origin at its pivot); false
    // when the canvas cannot map it.
    bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;

private:
    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition{};
    Vec2 _sizeDelta{100, 100};
};

}  // namespace platform
