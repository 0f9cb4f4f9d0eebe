#pragma once
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/input/InputState.h"
#include "platform/math/Vec2.h"

namespace platform {
class Button;
class Runtime;
class SceneObject;
}  // namespace platform
class Bump;
class Level;
class Manager;

namespace app {

// A player made of code. Before each frame it looks at the game (money, prices, button states,
// free nails, bumper numbers) and pushes the pointer events a finger would make into the
// runtime's input, the same path an input script takes: it presses and drags the main button to
// aim where the first bumper hit is worth most, clicks the cheapest purchase or unlock that
// pays, drags bumpers from the tray onto free nails and drops equal bumpers on each other.
// It plays only while a game manager is in the main scene.
class AutoplayBot {
public:
    explicit AutoplayBot(platform::Runtime& runtime);

    // Pushes this frame's pointer events; call once before each Runtime::Frame.
    void BeforeFrame();

    // What the bot has done so far (for reports and tests).
    struct Counts {
        int aims = 0;
        int clicks = 0;
        int drags = 0;
    };
    const Counts& counts() const { return _counts; }

    // Frames a press is held to aim before the bot looks at the game again.
    static constexpr int kAimHoldFrames = 90;
    // Frames a bumper drag takes from press to release.
    static constexpr int kDragFrames = 10;
    // Aim points tried with the preview before each hold.
    static constexpr size_t kMaxAimCandidates = 12;
    // World distance from a forecast point within which a bumper or an area counts as met.
    static constexpr float kForecastReach = 0.45f;

private:
    using FrameEvents = std::vector<platform::InputEvent>;

    bool PlanCloseOverlay();
    void Think(Manager& manager, Level& level);
    bool PlanMerge(Level& level);
    bool PlanPlace(Level& level);
    bool PlanPurchase(Manager& manager, Level& level);
    void PlanAim(Level& level);
    void ContinueSweep();
    void HoldAim(platform::Vec2 aim);
    // The money the preview's forecast path of the current aim promises for one ball.
    double ForecastWorth(const Level& level) const;

    void PlanClick(platform::Vec2 at, const void* key);
    // False, planning nothing, when either end lies off the screen.
    bool PlanDrag(platform::Vec2 from, platform::Vec2 to, const void* key);
    // A screen point that a press reaches as a click on `button` (its own rectangle, or its
    // object seen by the camera), checked against what the UI would hit there.
    bool ClickPoint(const platform::Button& button, platform::Vec2& at) const;
    bool BumperPoint(const Bump& bump, platform::Vec2& at) const;
    platform::Vec2 WorldToScreen(const platform::SceneObject& object) const;
    // Inside the screen with a pixel to spare: the only places a finger can press.
    bool OnScreen(platform::Vec2 at) const;
    // Whether a press at `at` reaches the main button and no bumper.
    bool AimPointFree(platform::Vec2 at) const;

    bool Blocked(const void* key) const;
    // Money earned per second of game time over the last half minute of this level.
    double Income() const;
    // A summary of what a click or drag could change, to tell whether the last one did anything.
    std::string Signature(const Manager& manager, const Level& level) const;

    platform::Runtime& _runtime;
    platform::Ref<Manager> _manager;
    std::deque<FrameEvents> _plan;
    // An aim in progress: the points to try, the worth of those tried, the next to try.
    struct Sweep {
        platform::Ref<Level> level;
        std::vector<platform::Vec2> points;
        std::vector<double> scores;
        size_t next = 0;
    };
    std::optional<Sweep> _sweep;
    platform::Vec2 _lastAim{};
    bool _hasLastAim = false;
    Counts _counts;

    // The last click or drag and the state before it; one that changed nothing is not tried
    // again for a while (a button that something covers, a drop that found no slot).
    const void* _lastKey = nullptr;
    std::string _lastSignature;
    std::map<const void*, long> _blockedUntil;
    std::deque<std::pair<double, int>> _income;  // (game time, money earned in the level)
    int _incomeLevel = -1;
};

}  // namespace app
