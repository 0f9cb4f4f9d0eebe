#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/RunInstances.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
const bool kRegistered = BehaviourRegistry::Add<Canvas>("Canvas");

std::vector<Canvas*>& Registry() { return RunInstances<Canvas>(); }

Vec2 Screen() {
    if (!Runtime::Exists()) return {InputState::kDefaultWidth, InputState::kDefaultHeight};
    InputState& in = Runtime::Current().Inputs();
    return {static_cast<float>(std::max(1, in.ScreenWidth())), static_cast<float>(std::max(1, in.ScreenHeight()))};
}

// Puts an object's own graphics before those of its children; an inactive object hides its whole
// subtree.
void Collect(const SceneObject& o, std::vector<Graphic*>& out) {
    if (!o.ActiveSelf()) return;
    for (auto& b : o.Behaviours())
        if (b->Internal_Is<Graphic>() && b->Enabled() && !b->Internal_Destroyed()) out.push_back(static_cast<Graphic*>(b.get()));
    for (auto& c : o.Children())
        if (!c->Internal_Destroying()) Collect(*c, out);
}

// Lays out one object and its subtree inside its parent's rectangle (local space of the parent).
// An object without a rectangle gives its children an empty one, as RectTransform::Size does.
void SyncTree(SceneObject& o, Vec2 parentMin, Vec2 parentSize) {
    if (!o.ActiveSelf()) return;
    Vec2 min{}, size{};
    // A nested canvas ignores its parent's rectangle and takes the full canvas size, centred on
    // its origin.
    if (o.GetBehaviour<Canvas>()) {
        size = o.GetBehaviour<Canvas>()->CanvasSize();
        min = size * -0.5f;
    } else if (auto* r = o.GetBehaviour<RectTransform>()) {
        r->SyncIn(parentMin, parentSize, min, size);
    }
    for (auto& c : o.Children())
        if (!c->Internal_Destroying()) SyncTree(*c, min, size);
}

// When the tree was last laid out, so the event system does not lay out again what the renderer
// laid out at the end of the previous frame. It belongs to the run: a new run counts its frames
// from the start again.
struct LayoutStamp : RuntimeSettings {
    long frame = -1;
    Vec2 screen{};
};
LayoutStamp& Stamp() { return Runtime::Current().Settings<LayoutStamp>(); }
}  // namespace

void Canvas::Fields(FieldVisitor& f) {
    f("mode", _mode);
    f("sortingOrder", _sortingOrder);
    f("referenceResolution", _referenceResolution);
    f("worldCamera", _worldCamera);
}

void Canvas::OnEnable() {
    Registry().push_back(this);
    // A nested canvas waits for its root's layout.
    if (IsRoot()) Layout();
}

void Canvas::OnDisable() { std::erase(Registry(), this); }

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

Camera* Canvas::WorldCamera() const { return _worldCamera.Get(); }

void Canvas::SetWorldCamera(Camera* c) { _worldCamera = Ref<Camera>(c); }

// The reference rectangle fits the screen whole, as the main camera's reference view does: on a
// taller screen the canvas keeps its reference width and grows in height, on a wider one the reverse,
// so anchored elements reach the screen's edges.
float Canvas::ScaleFactor() const {
    if (_referenceResolution.y <= 0) return 1;
    Vec2 screen = Screen();
    float byHeight = screen.y / _referenceResolution.y;
    if (_referenceResolution.x <= 0) return byHeight;
    return std::min(byHeight, screen.x / _referenceResolution.x);
}

Vec2 Canvas::CanvasSize() const { return Screen() / ScaleFactor(); }

bool Canvas::IsRoot() const {
    SceneObject* parent = Object().Parent();
    return !parent || !parent->GetBehaviourInParent<Canvas>();
}

void Canvas::Layout() {
    SceneObject& o = Object();
    Vec2 screen = Screen();
    float s = ScaleFactor();
    Vec3 parentScale = o.Parent() ? o.Parent()->WorldScale() : Vec3::One();
    // Dividing by the parent's scale cancels it, so the canvas ends up at scale s on screen; a
    // zero parent scale is left out of the division.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    o.SetLocalScale({div(s, parentScale.x), div(s, parentScale.y), div(1, parentScale.z)});
    o.SetRotation({});
    Vec3 centre{screen.x / 2, screen.y / 2, 0};
    // An anchored canvas follows its parent's projected position. Without a parent or camera it
    // stays at the screen centre.
    if (_mode == CanvasMode::WorldAnchored && o.Parent()) {
        Camera* camera = WorldCamera() ? WorldCamera() : Camera::Main();
        if (camera) {
            Vec3 p = camera->WorldToScreenPoint(o.Parent()->Position());
            centre = {p.x, p.y, 0};
        }
    }
    o.SetPosition(centre);
    Vec2 size = CanvasSize();
    for (auto& c : o.Children())
        if (!c->Internal_Destroying()) SyncTree(*c, size * -0.5f, size);
}

void Canvas::LayoutAll() {
    for (Canvas* c : Registry())
        if (c->IsRoot()) c->Layout();
}

// Call this once objects have their final places for the frame, because the stamp vouches for that
// layout until the next one.
void Canvas::LayoutBeforeDrawing() {
    LayoutAll();
    if (!Runtime::Exists()) return;
    LayoutStamp& s = Stamp();
    s.frame = Runtime::Current().FrameCount();
    s.screen = Screen();
}

void Canvas::LayoutIfStale() {
    if (Runtime::Exists()) {
        const LayoutStamp& s = Stamp();
        // In frame 42 a stamp from 41 is fresh unless the screen size changed. A new stamp's zero
        // size cannot match, as Screen returns at least 1 each way, so frame 0 still lays out.
        if (s.frame == Runtime::Current().FrameCount() - 1 && s.screen == Screen()) return;
    }
    LayoutAll();
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const { Collect(Object(), out); }

}  // namespace platform
