#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Money, prices, goals, earned totals and the numbers of balls and bumpers. One name, so the
// width can change again in one place. Arithmetic on amounts saturates at the type's ends:
// a total that would pass the top stays at the top instead of wrapping to a negative.
using Amount = std::int64_t;

inline constexpr Amount kMaxAmount = std::numeric_limits<Amount>::max();
inline constexpr Amount kMinAmount = std::numeric_limits<Amount>::min();

inline Amount SaturatingAdd(Amount a, Amount b) {
    Amount sum;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMaxAmount : kMinAmount;
    return sum;
}

inline Amount SaturatingSub(Amount a, Amount b) {
    Amount difference;
    if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? kMaxAmount : kMinAmount;
    return difference;
}

inline Amount SaturatingMul(Amount a, Amount b) {
    Amount product;
    if (__builtin_mul_overflow(a, b, &product)) return (a < 0) == (b < 0) ? kMaxAmount : kMinAmount;
    return product;
}

// A real value truncated toward zero, held at the ends; not-a-number counts as past the top,
// so a price computed from a broken curve is never sold.
inline Amount SaturatingTruncate(double v) {
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double kTop = 9223372036854775808.0;
    if (!(v < kTop)) return kMaxAmount;
    if (v <= -kTop) return kMinAmount;
    return static_cast<Amount>(v);
}
