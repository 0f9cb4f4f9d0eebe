#pragma once
#include <functional>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"

namespace platform {

// A clickable element. A click while interactable calls every listener in order; a click while
// not interactable calls the refused listeners instead (a shake and a sound tell the player why
// nothing happened). The target graphic dims while not interactable. Listeners are wired by code (AddListener), or by data:
// entry i of "clickTargets" (object references) gets the named action i of "clickActions"
// ("Manager.AddBumper"), looked up in ClickBindings when the button is created.
// Editor fields: interactable, targetGraphic, clickTargets, clickActions.
class Button : public Behaviour, public PointerHandler {
public:
    void Fields(FieldVisitor& f) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnPointerClick(PointerEventData& e) override;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    Graphic* TargetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* g) { _targetGraphic = Ref<Graphic>(g); }
    void AddListener(std::function<void()> fn) { _listeners.push_back(std::move(fn)); }
    void RemoveAllListeners() { _listeners.clear(); }
    void AddRefusedListener(std::function<void()> fn) { _refused.push_back(std::move(fn)); }
    // Calls the listeners as a click would (when interactable).
    void Click();

private:
    bool _interactable = true;
    Ref<Graphic> _targetGraphic;
    std::vector<Ref<SceneObject>> _clickTargets;
    std::vector<std::string> _clickActions;
    std::vector<std::function<void()>> _listeners;
    std::vector<std::function<void()>> _refused;
};

}  // namespace platform
