/*
 * Pins TierOf to the whole doublings from 1, modulo the tier count: 2147483647 holds 30, giving
 * tier 0 of 5.
 */
#include <gtest/gtest.h>

#include "game/visuals/BumperTier.h"

TEST(BumperTierTest, EachDoublingMovesOneTierAndWrapsAround) {
    struct Case {
        int number, tier;
    } cases[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 0}, {64, 1}, {2147483647, 0}};
    for (auto c : cases) EXPECT_EQ(BumperTier::TierOf(c.number, 5), c.tier) << c.number;
    EXPECT_EQ(BumperTier::TierOf(8, 0), 0);
}
