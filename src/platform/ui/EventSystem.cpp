/*
 * Turns the frame's pointer events into hover, press, drag and click calls on UI handlers, and
 * passes presses on to colliders. Each event updates the shared pointer record first, then asks
 * the raycasters for the topmost hit, then sends to the nearest handling ancestor. Canvases are
 * laid out before any query, since hits are tested against their rectangles. The press target is
 * kept until release, so drags and the up go to it wherever the pointer is by then.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColliderPointerRelay.h"
#include "platform/ui/PointerHandler.h"

namespace platform {

namespace {
enum Kind { kDown, kUp, kMove };

bool HasHandler(const SceneObject& o) {
    for (auto& b : o.Behaviours())
        if (b->IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(b.get())) return true;
    return false;
}

// The hit object or its nearest ancestor that handles pointer events.
SceneObject* HandlerOf(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->Parent())
        if (HasHandler(*o)) return o;
    return nullptr;
}

// Handlers run from a snapshot, and each is checked again just before its call, so one that
// disables a sibling behaviour keeps the event from it. The cast needs no check because the
// snapshot holds only PointerHandler behaviours.
template <class Fn>
void Send(SceneObject* o, Fn fn) {
    if (!o) return;
    std::vector<Ref<Behaviour>> targets;
    for (auto& b : o->Behaviours())
        if (b->IsActiveAndEnabled() && dynamic_cast<PointerHandler*>(b.get())) targets.emplace_back(b.get());
    for (auto& t : targets)
        if (Behaviour* b = t.Get(); b && b->IsActiveAndEnabled()) fn(*dynamic_cast<PointerHandler*>(b));
}

// A screen 1920 pixels high gives 10 * 2 = 20 pixels; at 960 or lower it stays 10.
float DragThreshold() {
    float h = static_cast<float>(Runtime::Current().Inputs().ScreenHeight());
    return EventSystem::kDragThreshold * std::max(1.0f, h / 960.0f);
}
}  // namespace

EventSystem::EventSystem() : _colliders(std::make_unique<ColliderPointerRelay>()) {}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::Current() {
    return Runtime::Exists() ? Runtime::Current().FindSystem<EventSystem>() : nullptr;
}

std::vector<RaycastResult> EventSystem::Query() {
    std::vector<BaseRaycaster*> casters;
    for (BaseRaycaster* r : BaseRaycaster::All())
        if (r->IsActiveAndEnabled() && r->Object().GetScene()) casters.push_back(r);
    std::stable_sort(casters.begin(), casters.end(),
                     [](BaseRaycaster* a, BaseRaycaster* b) { return a->SortOrderPriority() > b->SortOrderPriority(); });
    std::vector<RaycastResult> hits;
    for (BaseRaycaster* r : casters) {
        // Raycasters append to one shared list, so the start index marks which hits belong to this
        // raycaster and take its priority.
        size_t first = hits.size();
        r->Raycast(_pointer, hits);
        for (size_t i = first; i < hits.size(); ++i) hits[i].priority = r->SortOrderPriority();
    }
    // Stable, so hits equal in all three keys stay in the order they were found.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.depth > b.depth;
    });
    return hits;
}

SceneObject* EventSystem::Top() {
    auto hits = Query();
    for (auto& h : hits)
        if (h.object) return h.object;
    return nullptr;
}

// Raycasters read the position from the pointer record, so it is swapped in for the query and put
// back afterwards. Hover and press state are left alone.
SceneObject* EventSystem::RaycastTop(Vec2 position) {
    Vec2 saved = _pointer.position;
    _pointer.position = position;
    SceneObject* top = Top();
    _pointer.position = saved;
    return top;
}

// The raw hit is recorded every time, but exit and enter go out only when the handling object
// changes. Moving from a button's label to its background, both without handlers of their own,
// sends nothing.
void EventSystem::SetHover(SceneObject* hit) {
    SceneObject* handler = HandlerOf(hit);
    _pointer.pointerEnter = Ref<SceneObject>(hit);
    if (_hover.Get() == handler) return;
    SceneObject* old = _hover.Get();
    _hover = Ref<SceneObject>(handler);
    Send(old, [&](PointerHandler& h) { h.OnPointerExit(_pointer); });
    Send(handler, [&](PointerHandler& h) { h.OnPointerEnter(_pointer); });
}

void EventSystem::PointerEvent(int kind, Vec2 position) {
    // Taken before the position is overwritten: the delta is the step since the last event, not
    // since the press.
    _pointer.delta = position - _pointer.position;
    _pointer.position = position;
    if (kind == kDown) {
        _pressed = true;
        _pointer.eligibleForClick = true;
        _pointer.dragging = false;
        _pointer.pressPosition = position;
        SceneObject* top = Top();
        SetHover(top);
        SceneObject* target = HandlerOf(top);
        _pointer.pointerPress = Ref<SceneObject>(target);
        _dragging.Reset();
        // A press on a UI button is the button's alone; anything else also reaches the field,
        // and the field hears it first: a bumper picked up must already be moving when the
        // full-screen main button sees the press, so that the press does not also aim.
        if (!(target && target->GetBehaviour<Button>())) _colliders->Press(_pointer);
        Send(target, [&](PointerHandler& h) { h.OnPointerDown(_pointer); });
        return;
    }
    if (kind == kMove) {
        SetHover(Top());
        if (!_pressed) return;
        // Crossing the threshold gives up the click for the rest of this press, even if the
        // pointer comes back. At a threshold of 10, a press at (100, 100) and a move to (106, 108)
        // is a distance of exactly 10 and begins the drag; the same move then also sends the first
        // OnDrag.
        if (!_pointer.dragging && (position - _pointer.pressPosition).Length() >= DragThreshold()) {
            _pointer.dragging = true;
            _pointer.eligibleForClick = false;
            _dragging = _pointer.pointerPress;
            Send(_dragging.Get(), [&](PointerHandler& h) { h.OnBeginDrag(_pointer); });
        }
        if (_pointer.dragging) Send(_dragging.Get(), [&](PointerHandler& h) { h.OnDrag(_pointer); });
        return;
    }
    // Release: raycasters see the press end before the up and click go out.
    if (!_pressed) return;
    // Switched off only while the raycasters are queried, then restored so that the up and click
    // handlers read the value the press ended with.
    bool eligible = _pointer.eligibleForClick;
    _pressed = false;
    _pointer.eligibleForClick = false;
    SceneObject* top = Top();
    SceneObject* pressed = _pointer.pointerPress.Get();
    _pointer.eligibleForClick = eligible;
    Send(pressed, [&](PointerHandler& h) { h.OnPointerUp(_pointer); });
    // Compares handling objects, not hits: a press on a button's label released on its background
    // still clicks.
    if (eligible && pressed && HandlerOf(top) == pressed)
        Send(pressed, [&](PointerHandler& h) { h.OnPointerClick(_pointer); });
    if (_pointer.dragging) Send(_dragging.Get(), [&](PointerHandler& h) { h.OnEndDrag(_pointer); });
    _pointer.eligibleForClick = false;
    _pointer.dragging = false;
    _pointer.pointerPress.Reset();
    _dragging.Reset();
    _colliders->Release(_pointer);
    SetHover(top);
}

void EventSystem::OnInput() {
    Canvas::LayoutIfStale();
    bool any = false;
    for (const InputEvent& e : Runtime::Current().Inputs().FrameEvents()) {
        switch (e.type) {
            case InputEvent::Type::PointerDown: PointerEvent(kDown, e.position); any = true; break;
            case InputEvent::Type::PointerUp: PointerEvent(kUp, e.position); any = true; break;
            case InputEvent::Type::PointerMove: PointerEvent(kMove, e.position); any = true; break;
            default: break;
        }
    }
    // Raycasters watch the pointer on every frame, also when it keeps still.
    if (!any) {
        // Hover is looked up again even without events, so an element that moves under a resting
        // pointer still gets enter and exit.
        _pointer.delta = {};
        SetHover(Top());
    }
    // Must follow the event loop: the relay then knows whether the press began in this frame and
    // whether it is still held.
    _colliders->Frame(_pointer, _pressed);
}

}  // namespace platform
