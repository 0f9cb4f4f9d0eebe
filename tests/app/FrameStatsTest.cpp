/*
 * Feeds known frame times to the statistics classes and checks the percentiles they report.
 * FrameStats is compared with a sorted copy of the same data, then given unusable times;
 * PeakFrameStats has to forget frames once the ball count outgrows them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "app/FrameStats.h"

namespace {

// Nearest rank: for 4 values and p = 0.5 the rank is 2, so index 1 is returned. The clamp turns
// rank 0 (p = 0) into 1; `v` must not be empty.
double ExactPercentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

TEST(FrameStats, PercentilesStayWithinHalfAPercentOfTheExactOnes) {
    std::mt19937 rng(3);
    std::lognormal_distribution<double> ms(1.5, 0.8);
    app::FrameStats stats;
    std::vector<double> all;
    for (int i = 0; i < 20000; ++i) {
        const double v = ms(rng);
        stats.Add(v);
        all.push_back(v);
    }
    EXPECT_EQ(stats.Count(), 20000u);
    for (double p : {0.0, 0.01, 0.5, 0.9, 0.99, 1.0}) {
        const double exact = ExactPercentile(all, p);
        EXPECT_NEAR(stats.Percentile(p), exact, exact * 0.005) << p;
    }
}

TEST(FrameStats, ExtremeAndMissingTimesLandInTheEndBuckets) {
    app::FrameStats empty;
    EXPECT_EQ(empty.Percentile(0.5), 0);
    app::FrameStats stats;
    for (double v : {0.0, -1.0, std::nan(""), 1e-9, 1e12, double(INFINITY)}) stats.Add(v);
    EXPECT_EQ(stats.Count(), 6u);
    EXPECT_LT(stats.Percentile(0.0), 2 * app::FrameStats::kMinMs);
    EXPECT_GT(stats.Percentile(1.0), 9e4);
}

TEST(PeakFrameStats, OnlyFramesWithinTenPercentOfThePeakCount) {
    app::PeakFrameStats peak;
    EXPECT_EQ(peak.Percentile(0.5), 0);
    // Slow frames at few balls, then the peak climbs past them: they drop out.
    for (int i = 0; i < 100; ++i) peak.Add(10, 50.0);
    for (int balls = 11; balls <= 100; ++balls) peak.Add(balls, 2.0);
    for (int i = 0; i < 50; ++i) peak.Add(95, 4.0);
    // A slow frame without balls must not show up in the results.
    peak.Add(0, 100.0);
    EXPECT_EQ(peak.PeakBalls(), 100);
    // Kept: 90..100 at 2 ms (11 frames) and 50 frames at 4 ms.
    EXPECT_NEAR(peak.Percentile(0.1), 2.0, 0.01);
    // Of the 61 kept frames the median is the 31st, past the 11 fast ones.
    EXPECT_NEAR(peak.Percentile(0.5), 4.0, 0.02);
    EXPECT_NEAR(peak.Percentile(1.0), 4.0, 0.02);
}

}  // namespace
