#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/BaseRaycaster.h"

namespace platform {
class Camera;
}

namespace Orvane {

// A secret tap code on an invisible 3 x 3 grid over the whole screen. Cells are numbered like a
// numeric keypad (1 bottom-left, 9 top-right); each press appends its cell's digit to a sliding
// word as long as the password, and the action runs on the press that makes the word equal the
// password. It watches pointers as a UI raycaster but never reports a hit, so it takes no
// events from anything else.
// Editor fields: camera, password (digits 1 to 9; empty or absent makes the gesture inert).
class HiddenCommand : public platform::BaseRaycaster {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;

    const std::function<void()>& onMatch() const { return _onMatch; }
    void onMatch(std::function<void()> action) { _onMatch = std::move(action); }

    // `camera` when set, else the scene's main camera.
    platform::Camera* EventCamera() const override;
    void Raycast(const platform::PointerEventData& e, std::vector<platform::RaycastResult>& results) override;

    const std::string& Word() const { return word; }

private:
    platform::Ref<platform::Camera> camera;
    std::string password;
    std::function<void()> _onMatch;
    std::string word;
    bool down = false;
};

}  // namespace Orvane
