/*
 * Turns pointer presses into keypad digits and runs an action when the latest digits equal the
 * password. Raycast compares each event's pressed state with the one it saw last, so a tap is
 * judged only when a press ends. DigitAt maps the press to a cell, and AddTap slides that digit
 * into a word whose length OnCreate fixed to the password's.
 */
#include "Orvane/ads/HiddenCommand.h"

#include <algorithm>
#include <cmath>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/Time.h"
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
    word.assign(password.size(), ' ');
}

platform::Camera* HiddenCommand::EventCamera() const {
    if (platform::Camera* c = camera.Get()) return c;
    return platform::Camera::Main();
}

char HiddenCommand::DigitAt(platform::Vec2 position) {
    const float width = static_cast<float>(platform::Input::ScreenWidth());
    const float height = static_cast<float>(platform::Input::ScreenHeight());
    if (width <= 0 || height <= 0) return 0;
    const int column = static_cast<int>(std::floor(position.x * 3 / width));
    // On a 540 x 960 screen, (500, 100) gives column 2, row 0 and so '3'; x = 540 gives column 3,
    // which is outside.
    const int row = static_cast<int>(std::floor(position.y * 3 / height));
    if (column < 0 || column > 2 || row < 0 || row > 2) return 0;
    return static_cast<char>('1' + column + 3 * row);
}

void HiddenCommand::AddTap(char digit, double at) {
    if (word.empty()) return;
    word.erase(0, 1);
    word.push_back(digit);
    tapTimes.push_back(at);
    while (tapTimes.size() > word.size()) tapTimes.pop_front();
    // The word starts as spaces, so a full set of tap times also means that real taps have
    // replaced them all.
    const bool inTime = tapTimes.size() == word.size() && at - tapTimes.front() <= kCodeSeconds;
    if (word == password && inTime && _onMatch) _onMatch();
}

void HiddenCommand::Raycast(const platform::PointerEventData& e, std::vector<platform::RaycastResult>&) {
    const bool pressed = e.eligibleForClick;
    const double now = platform::Time::RealNow();
    if (!down && pressed) {
        pressDigit = DigitAt(e.position);
        pressAt = e.position;
        pressTime = now;
    } else if (down && !pressed) {
        // The press was released, or it turned into a drag: only a short one in place is a tap.
        const float shorter = static_cast<float>(
            std::min(platform::Input::ScreenWidth(), platform::Input::ScreenHeight()));
        // On a 540 x 960 screen the release may lie up to 27 pixels from the press.
        const bool tap = pressDigit != 0 && !e.dragging && now - pressTime <= kTapSeconds &&
                         (e.position - pressAt).Length() <= kTapSlop * shorter;
        if (tap) AddTap(pressDigit, now);
        pressDigit = 0;
    }
    // Updated last, because the branches above need the previous state to see a change.
    down = pressed;
}

}  // namespace Orvane
