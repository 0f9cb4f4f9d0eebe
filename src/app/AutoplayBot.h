#pragma once
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayPolicy.h"
#include "app/AutoplayView.h"
#include "platform/core/Ref.h"
#include "platform/input/InputState.h"
#include "platform/math/Vec2.h"

namespace platform {
class Button;
class Runtime;
class SceneObject;
}  // namespace platform
class Ball;
class Bump;
class Level;
class Manager;

namespace app {

// A player made of code. Before each frame it looks at the game (money, prices, button states,
// free nails, bumper numbers, where the balls go) and pushes the pointer events a finger would
// make into the runtime's input, the same path an input script takes: it presses and drags the
// main button to aim where the first bumper hit is worth most, clicks the purchase or unlock its
// policy picks, drags bumpers from the tray onto the free nails the policy picks and drops equal
// bumpers on each other. It plays only while a game manager is in the main scene.
class AutoplayBot {
public:
    // Without a policy it plays the default one.
    explicit AutoplayBot(platform::Runtime& runtime, std::unique_ptr<AutoplayPolicy> policy = nullptr);
    ~AutoplayBot();

    const AutoplayPolicy& policy() const { return *_policy; }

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
    bool PlanPurchase(Level& level);
    // What the screen shows of the level for the policy.
    AutoplayView View(Level& level) const;
    void Watch(Level& level);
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
    std::unique_ptr<AutoplayPolicy> _policy;
    platform::Ref<Manager> _manager;
    std::deque<FrameEvents> _plan;
    // An aim in progress: the rays of the fan (towards a point, at fractions of the way there),
    // the next ray to walk, the free points found so far and the worth of those tried.
    struct AimRay {
        platform::Vec2 towards;
        std::array<float, 5> fractions;
        int count;
    };
    struct Sweep {
        platform::Ref<Level> level;
        platform::Vec2 origin;
        std::vector<AimRay> rays;
        size_t nextRay = 0;
        std::vector<platform::Vec2> points;
        std::vector<double> scores;
    };
    std::optional<platform::Vec2> NextAimPoint(Sweep& sweep) const;
    std::optional<Sweep> _sweep;
    platform::Vec2 _lastAim{};
    bool _hasLastAim = false;
    Counts _counts;

    // The last click or drag and the state before it; one that changed nothing is not tried
    // again for a while (a button that something covers, a drop that found no slot).
    const void* _lastKey = nullptr;
    std::string _lastSignature;
    std::map<const void*, long> _blockedUntil;
    std::deque<std::pair<double, Amount>> _income;  // (game time, money earned in the level)
    int _incomeLevel = -1;

    // Balls seen passing each nail of the level being watched, fading over the income window.
    struct Watched {
        platform::Ref<Level> level;
        platform::Ref<platform::SceneObject> ballRoot;
        std::vector<double> passes;  // per nail, in the level's nail order
        double span = 0;             // faded seconds watched, the passes' denominator
        double time = 0;             // game time of the last look
    };
    Watched _watch;
    // Each ball's nail at the last look (-1: none) and at this one; kept to reuse their memory.
    std::vector<std::pair<const Ball*, int>> _ballsBefore, _ballsNow;
    std::vector<platform::Vec2> _nailPoints;
};

}  // namespace app
