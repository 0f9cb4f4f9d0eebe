/*
 * Gives the UI tests a small running scene: a runtime with an event system, a canvas that can be
 * hit, and helpers to add images, queue pointer input and step frames. Input waits in the runtime
 * until Frame runs; handlers then write to one shared log through the Recorder on each recorded
 * image, and Take hands that log to the test.
 */
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"

namespace uitest {

// Writes "name:event" for every pointer event it receives.
class Recorder : public platform::Behaviour, public platform::PointerHandler {
public:
    // Must be set before the first event, as Add follows it unchecked; AddImage does so.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(platform::PointerEventData&) override { Add("down"); }
    void OnPointerUp(platform::PointerEventData&) override { Add("up"); }
    void OnPointerClick(platform::PointerEventData&) override { Add("click"); }
    void OnBeginDrag(platform::PointerEventData&) override { Add("begin"); }
    void OnDrag(platform::PointerEventData&) override { Add("drag"); }
    void OnEndDrag(platform::PointerEventData&) override { Add("end"); }
    void OnPointerEnter(platform::PointerEventData&) override { Add("enter"); }
    void OnPointerExit(platform::PointerEventData&) override { Add("exit"); }

private:
    void Add(const char* e) { log->push_back(Object().Name() + ":" + e); }
};

// A 540 x 960 screen with one overlay canvas and an event system.
class UiScene {
public:
    platform::Runtime rt;
    // This and canvas point to objects held by the runtime's scene.
    platform::SceneObject* canvasObject;
    platform::Canvas* canvas;
    std::vector<std::string> log;

    UiScene() {
        rt.Inputs().SetScreenSize(540, 960);
        rt.AddSystem(std::make_unique<platform::EventSystem>());
        canvasObject = &rt.MainScene().CreateObject("Canvas");
        canvas = &canvasObject->AddBehaviour<platform::Canvas>();
        // Without a raycaster the images on this canvas would be drawn but take no pointer events.
        canvasObject->AddBehaviour<platform::GraphicRaycaster>();
    }

    // An image of `size` canvas pixels centred at `centre` (canvas pixels from the centre).
    platform::SceneObject& AddImage(const std::string& name, platform::Vec2 centre, platform::Vec2 size,
                                    platform::SceneObject* parent = nullptr, bool record = true) {
        auto& o = rt.MainScene().CreateObject(name, parent ? parent : canvasObject);
        auto& rect = o.AddBehaviour<platform::RectTransform>();
        // The anchors keep their defaults in the middle of the parent, so the position set next is
        // an offset from the parent's centre.
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(centre);
        o.AddBehaviour<platform::Image>();
        // With record false the image is still hit, but its events go to a handler above it or to
        // one the test adds, such as a Button.
        if (record) o.AddBehaviour<Recorder>().log = &log;
        return o;
    }

    // Several events may be queued for one frame; they are handled in the order they were pushed.
    void Push(platform::InputEvent::Type t, platform::Vec2 p) { rt.Inputs().Push({t, p, platform::Key::None}); }
    void Down(platform::Vec2 p) { Push(platform::InputEvent::Type::PointerDown, p); }
    void Move(platform::Vec2 p) { Push(platform::InputEvent::Type::PointerMove, p); }
    void Up(platform::Vec2 p) { Push(platform::InputEvent::Type::PointerUp, p); }
    void Frame() { rt.Frame(1.0f / 60); }
    // Leaves the log empty but in place, so the recorders' pointers to it stay good.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

}  // namespace uitest
