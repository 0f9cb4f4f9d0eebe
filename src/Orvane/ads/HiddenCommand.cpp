/*
 * Turns presses into digits and compares the latest ones with the password. OnCreate sizes the
 * window, and Raycast shifts it by one digit per press.
 */
#include "Orvane/ads/HiddenCommand.h"

#include <cmath>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace Orvane {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<HiddenCommand>("Orvane.HiddenCommand");
// No tap yields a space, so a password of spaces never matches.
constexpr const char* kInertPassword = "         ";
}  // namespace

void HiddenCommand::Fields(platform::FieldVisitor& f) {
    f("camera", camera);
    f("password", password);
}

void HiddenCommand::OnCreate() {
    if (password.empty()) password = kInertPassword;
    // The window must be as long as the password, or the comparison in Raycast could never
    // succeed.
    word.assign(password.size(), ' ');
}

platform::Camera* HiddenCommand::EventCamera() const {
    if (platform::Camera* c = camera.Get()) return c;
    return platform::Camera::Main();
}

void HiddenCommand::Raycast(const platform::PointerEventData& e, std::vector<platform::RaycastResult>&) {
    bool pressed = e.eligibleForClick;
    // Only the change from up to down counts, so a press held over many raycasts adds one digit.
    if (!down && pressed) {
        float width = static_cast<float>(platform::Input::ScreenWidth());
        float height = static_cast<float>(platform::Input::ScreenHeight());
        if (width > 0 && height > 0) {
            int column = static_cast<int>(std::floor(e.position.x * 3 / width));
            int row = static_cast<int>(std::floor(e.position.y * 3 / height));
            if (column >= 0 && column <= 2 && row >= 0 && row <= 2 && !word.empty()) {
                word.erase(0, 1);
                // On a 300 x 600 screen, a press at (250, 100) gives column 2 and row 0, hence
                // '3'; at (50, 500) it gives column 0 and row 2, hence '7'.
                word.push_back(static_cast<char>('1' + column + 3 * row));
                if (word == password && _onMatch) _onMatch();
            }
        }
    }
    down = pressed;
}

}  // namespace Orvane
