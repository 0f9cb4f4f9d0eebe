#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"
#include "platform/ui/BaseRaycaster.h"

namespace platform {
class Camera;
}

namespace Orvane {

// A secret tap code on an invisible 3 x 3 grid over the whole screen. Cells are numbered like a
// numeric keypad (1 bottom-left, 9 top-right); each tap appends the digit of the cell it went
// down in to a sliding word as long as the password, and the action runs on the tap that makes the
// word equal the password, provided the code's taps all fell within kCodeSeconds. Only a tap
// counts: a press released within kTapSeconds, close to where it went down, that never became a
// drag, so ordinary play (dragging bumpers, aiming) never enters the code. It watches pointers as
// a UI raycaster but never reports a hit, so it takes no events from anything else.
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

    // Longest press that is still a tap, and the time the whole code must be entered in.
    static constexpr double kTapSeconds = 0.5;
    static constexpr double kCodeSeconds = 5;
    // How far a tap's release may lie from its press, as a share of the screen's shorter side.
    static constexpr float kTapSlop = 0.05f;

private:
    // The keypad digit of a screen position, or 0 outside the grid.
    static char DigitAt(platform::Vec2 position);
    void AddTap(char digit, double at);

    platform::Ref<platform::Camera> camera;
    std::string password;
    std::function<void()> _onMatch;
    std::string word;
    bool down = false;
    // The press in progress: its digit (0: none or outside the grid), where and when it began.
    char pressDigit = 0;
    platform::Vec2 pressAt{};
    double pressTime = 0;
    // When each tap of `word` was made, oldest first.
    std::deque<double> tapTimes;
};

}  // namespace Orvane
