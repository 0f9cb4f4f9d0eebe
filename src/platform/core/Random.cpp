/*
 * Draws all numbers from one engine with a fixed starting seed, so a run that makes the same calls
 * in the same order repeats its results.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace platform {

std::mt19937& Random::Engine() {
    static std::mt19937 engine(12345u);
    return engine;
}

void Random::Seed(std::uint32_t seed) { Engine().seed(seed); }

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // 24 random bits over [0, 2^24] inclusive, so both ends can be drawn.
    std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
    // A draw of 2^23 gives t = 0.5, so Range(2.0f, 6.0f) returns 4.
    float t = static_cast<float>(d(Engine())) / static_cast<float>(1u << 24);
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1: Range(0, 3) draws 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Engine());
}

}  // namespace platform
