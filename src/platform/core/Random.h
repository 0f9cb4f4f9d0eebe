#pragma once
#include <cstdint>
#include <random>

namespace platform {

// The seedable source of random numbers, one engine per run; headless runs seed it from --seed.
// Seeded while no runtime runs, it sets where the next runtime's numbers start.
class Random {
public:
    static void Seed(std::uint32_t seed);
    // Uniform float in the closed range [min, max].
    static float Range(float min, float max);
    // Uniform integer in the half-open range [min, max); returns min when max <= min.
    static int Range(int min, int max);

private:
    static std::mt19937& Engine();
};

}  // namespace platform
