#pragma once
#include "platform/core/Behaviour.h"
#include "platform/math/Vec2.h"

namespace platform {

// Layout rectangle of a UI element, relative to its parent's rectangle (the canvas at the top).
// Anchors are fractions of the parent rectangle; the pivot is the fraction of this rectangle that
// sits at the anchored position. Units are canvas pixels (reference resolution of the scaler).
// Editor fields: anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta.
//
// Once created, the anchored position and the object's local position are one value seen two
// ways: local (x, y) = the anchor reference point in the parent's rectangle + anchored position.
// Moving the object (SetPosition, tweens of its position) moves its anchored position, and
// setting the anchored position moves the object. When the parent rectangle changes size (the
// screen was resized), Sync keeps the anchored position and moves the object instead. A rectangle
// added by code to an object that is already placed keeps the placement; one loaded from data or
// copied, or given SetAnchoredPosition before it was created, places the object by its anchored
// position.
class RectTransform : public Behaviour {
public:
    void Fields(FieldVisitor& f) override;
    void OnCreate() override;

    // The object's rectangle, added when it has none.
    static RectTransform& Of(SceneObject& object);

    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    Vec2 Pivot() const { return _pivot; }
    Vec2 AnchoredPosition() const;
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v) { _sizeDelta = v; }
    // Makes Size() equal `size` under the current anchors.
    void SetSize(Vec2 size);

    // Width and height in canvas pixels (the canvas's own rectangle is the canvas size).
    Vec2 Size() const;
    // The rectangle in its own local space: bottom-left corner (-pivot * size) and size.
    Vec2 LocalMin() const;
    // Follows a change of the parent rectangle's size; called by the canvas layout each frame.
    void Sync();
    // Sync inside a parent rectangle the caller already knows (the canvas layout passes each
    // rectangle down its tree); gives this rectangle's own bottom-left corner and size.
    void SyncIn(Vec2 parentMin, Vec2 parentSize, Vec2& min, Vec2& size);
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
    bool _bound = false;
    bool _anchoredGiven = false;  // set by data or code before creation
    Vec2 _lastReference{};

    // Where the pivot sits in the parent's local space when the anchored position is zero.
    Vec2 AnchorReference() const;
    // Parent rectangle in the parent's local space: bottom-left corner and size.
    void ParentRect(Vec2& min, Vec2& size) const;
    // Its own rectangle in local space, the size worked out once for both.
    void LocalRect(Vec2& min, Vec2& size) const;
    void Rebind(Vec2 anchored);
};

}  // namespace platform
