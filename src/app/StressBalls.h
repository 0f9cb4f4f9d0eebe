#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/Ref.h"

namespace platform {
class Runtime;
}
class Ball;
class Level;

namespace app {

// Development aid for measuring frames (--stress-balls): keeps a fixed number of balls alive in
// the level the way the frame benchmarks do. Before each frame it forgets the balls that reached
// the goal, fires new ones from the active shooters (Level::CreateBall) towards random points
// across the field until the count is met, and keeps the cash pile at its cap, oldest bodies
// first. It follows the level across level changes. Its own random numbers, seeded once, leave
// the game's sequence alone.
class StressBalls {
public:
    static constexpr size_t kCashBodies = 200;

    StressBalls(platform::Runtime& runtime, size_t balls, std::uint32_t seed = 11);
    ~StressBalls();

    // Call once before each Runtime::Frame.
    void BeforeFrame();
    // Balls fired by this aid that are still in play.
    size_t Live();
    size_t Target() const { return _target; }
    // Cash bodies kept at most; SIZE_MAX keeps them all.
    void SetCashCap(size_t bodies) { _cashCap = bodies; }
    Level* CurrentLevel();

private:
    void TopUp(Level& level);
    void TrimCash(Level& level);

    platform::Runtime& _runtime;
    size_t _target;
    size_t _cashCap = kCashBodies;
    std::mt19937 _rng;
    platform::Ref<Level> _level;
    std::vector<platform::Ref<Ball>> _balls;
};

}  // namespace app
