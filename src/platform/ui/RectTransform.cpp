/*
 * Works out UI rectangles from anchors, pivot and size delta, and moves objects when their
 * parent's rectangle changes. Until OnCreate the anchored position is a stored field; from then on
 * the object's local position holds it, as an offset from _lastReference. That reference must
 * therefore change together with the local position, as Rebind and the two syncs do. Sizes are not
 * cached: they are computed up the parent chain on request, or handed down through SyncIn.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<RectTransform>("RectTransform");

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

// The anchored position lives in the object's placement once created, so it is read before and
// written after the visit: loading, copying and inspection all see the current value.
void RectTransform::Fields(FieldVisitor& f) {
    f("anchorMin", _anchorMin);
    f("anchorMax", _anchorMax);
    f("pivot", _pivot);
    // Still the old value even if the visit has just changed the anchors, because it is measured
    // from _lastReference.
    Vec2 anchored = AnchoredPosition();
    f("anchoredPosition", anchored);
    f("sizeDelta", _sizeDelta);
    if (_bound) {
        Rebind(anchored);
    } else {
        // Loaded or copied: the data's anchored position places the object.
        _anchoredPosition = anchored;
        _anchoredGiven = true;
    }
}

void RectTransform::OnCreate() {
    _bound = true;
    // With no position given, the object stays where it is and its present offset from the
    // reference becomes the anchored position.
    if (_anchoredGiven) Rebind(_anchoredPosition);
    else _lastReference = AnchorReference();
}

RectTransform& RectTransform::Of(SceneObject& object) {
    if (auto* r = object.GetBehaviour<RectTransform>()) return *r;
    return object.AddBehaviour<RectTransform>();
}

// A canvas's origin is its centre, so 540 x 960 starts at (-270, -480). Without a parent, or with
// one that has neither canvas nor rectangle, the result is zero and the anchors have no effect.
void RectTransform::ParentRect(Vec2& min, Vec2& size) const {
    min = size = {};
    SceneObject* parent = Object().Parent();
    if (!parent) return;
    if (auto* canvas = parent->GetBehaviour<Canvas>()) {
        size = canvas->CanvasSize();
        min = size * -0.5f;
    } else if (auto* rect = parent->GetBehaviour<RectTransform>()) {
        rect->LocalRect(min, size);
    }
}

void RectTransform::LocalRect(Vec2& min, Vec2& size) const {
    if (auto* canvas = Object().GetBehaviour<Canvas>()) {
        size = canvas->CanvasSize();
        min = size * -0.5f;
        return;
    }
    Vec2 parentMin, parentSize;
    ParentRect(parentMin, parentSize);
    // Stretched from anchor 0 to 1 in a parent 540 wide, a size delta of -40 gives a width of 500;
    // with pivot 0.5 the left edge is then at -250 from the object's origin.
    size = Mul(_anchorMax - _anchorMin, parentSize) + _sizeDelta;
    min = Mul(_pivot, size) * -1.0f;
}

Vec2 RectTransform::Size() const {
    Vec2 min, size;
    LocalRect(min, size);
    return size;
}

Vec2 RectTransform::LocalMin() const {
    Vec2 min, size;
    LocalRect(min, size);
    return min;
}

// The point in the parent's space that anchored positions are measured from: the pivot's share of
// the way between the anchors. In a canvas 540 wide, anchors 0 and 1 with pivot 0.5 give 0; both
// anchors at 1 give 270 whatever the pivot.
Vec2 RectTransform::AnchorReference() const {
    Vec2 min, size;
    ParentRect(min, size);
    Vec2 lo = min + Mul(_anchorMin, size), hi = min + Mul(_anchorMax, size);
    return lo + Mul(hi - lo, _pivot);
}

Vec2 RectTransform::AnchoredPosition() const {
    if (!_bound) return _anchoredPosition;
    Vec3 local = Object().LocalPosition();
    return Vec2{local.x, local.y} - _lastReference;
}

// Places the object for the current anchors and pivot, keeping its local z.
void RectTransform::Rebind(Vec2 anchored) {
    _lastReference = AnchorReference();
    Vec3 local = Object().LocalPosition();
    Vec2 p = _lastReference + anchored;
    Object().SetLocalPosition({p.x, p.y, local.z});
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    if (!_bound) {
        _anchoredPosition = v;
        _anchoredGiven = true;
        return;
    }
    Rebind(v);
}

// Keeps the anchored position and the size delta, so the object moves and resizes. In a canvas 540
// wide, with both anchors and the pivot at 0.5, lowering the minimum to 0 shifts it 135 left and
// widens it by 270. The other anchor and pivot setters keep the anchored position in the same way.
void RectTransform::SetAnchorMin(Vec2 v) {
    Vec2 anchored = AnchoredPosition();
    _anchorMin = v;
    if (_bound) Rebind(anchored);
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Vec2 anchored = AnchoredPosition();
    _anchorMax = v;
    if (_bound) Rebind(anchored);
}

void RectTransform::SetPivot(Vec2 v) {
    Vec2 anchored = AnchoredPosition();
    _pivot = v;
    if (_bound) Rebind(anchored);
}

void RectTransform::SetSize(Vec2 size) {
    Vec2 min, parent;
    ParentRect(min, parent);
    // The size holds for the parent's present size only. Asking for 300 while stretched across 540
    // stores -240, so a parent of 600 later gives 360.
    _sizeDelta = size - Mul(_anchorMax - _anchorMin, parent);
}

void RectTransform::Sync() {
    // An object with a canvas is placed by that canvas, not by its anchors.
    if (!_bound || Object().GetBehaviour<Canvas>()) return;
    Vec2 reference = AnchorReference();
    if (reference == _lastReference) return;
    Vec3 local = Object().LocalPosition();
    // Shifting by the change in reference keeps any offset that was set directly on the object's
    // local position.
    Vec2 shift = reference - _lastReference;
    Object().SetLocalPosition({local.x + shift.x, local.y + shift.y, local.z});
    _lastReference = reference;
}

// The same as Sync, but with the parent's rectangle passed in, which saves the walk up the tree.
// Its own rectangle is filled in even before creation, ready to be passed on to children.
void RectTransform::SyncIn(Vec2 parentMin, Vec2 parentSize, Vec2& min, Vec2& size) {
    size = Mul(_anchorMax - _anchorMin, parentSize) + _sizeDelta;
    min = Mul(_pivot, size) * -1.0f;
    if (!_bound) return;
    Vec2 lo = parentMin + Mul(_anchorMin, parentSize), hi = parentMin + Mul(_anchorMax, parentSize);
    Vec2 reference = lo + Mul(hi - lo, _pivot);
    if (reference == _lastReference) return;
    Vec3 local = Object().LocalPosition();
    Vec2 shift = reference - _lastReference;
    Object().SetLocalPosition({local.x + shift.x, local.y + shift.y, local.z});
    _lastReference = reference;
}

RectTransform::ScreenRect RectTransform::ScreenRectangle() const {
    Vec2 min, size;
    LocalRect(min, size);
    float xs[2] = {min.x, min.x + size.x}, ys[2] = {min.y, min.y + size.y};
    // All four corners are needed, since a turn or a negative scale can make any of them the
    // extreme. A 100 x 100 square turned by 45 degrees gives a box of about 141 x 141.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (float x : xs)
        for (float y : ys) {
            Vec3 w = Object().TransformPoint({x, y, 0});
            x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
    Canvas* canvas = Object().GetBehaviourInParent<Canvas>();
    if (!canvas) return false;
    Vec3 scale = Object().WorldScale();
    // A zero scale cannot be inverted; on failure `local` is left untouched.
    if (scale.x == 0 || scale.y == 0) return false;
    Vec3 p = Object().InverseTransformPoint({screen.x, screen.y, Object().Position().z});
    local = {p.x, p.y};
    return true;
}

}  // namespace platform
