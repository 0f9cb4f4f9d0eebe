#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {

namespace {

const double kLogStep = std::log(1.005);

// The nearest rank of `p` among `count` values, from 1.
std::uint64_t Rank(double p, std::uint64_t count) {
    const auto r = static_cast<std::uint64_t>(std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(count)));
    return std::clamp<std::uint64_t>(r, 1, count);
}

}  // namespace

int FrameStats::Bucket(double ms) {
    // NaN and anything below the first bucket land in it; the last one takes every longer frame.
    if (!(ms > kMinMs)) return 0;
    const double b = std::log(ms / kMinMs) / kLogStep;
    return b >= kBuckets - 1 ? kBuckets - 1 : static_cast<int>(b);
}

double FrameStats::BucketMiddle(int bucket) { return kMinMs * std::exp((bucket + 0.5) * kLogStep); }

void FrameStats::Add(double ms) {
    std::uint32_t& c = _counts[static_cast<size_t>(Bucket(ms))];
    if (c < UINT32_MAX) ++c;
    ++_count;
}

double FrameStats::Percentile(double p) const {
    if (_count == 0) return 0;
    std::uint64_t seen = 0, total = 0;
    for (std::uint32_t c : _counts) total += c;
    const std::uint64_t rank = Rank(p, total);
    for (int b = 0; b < kBuckets; ++b) {
        seen += _counts[static_cast<size_t>(b)];
        if (seen >= rank) return BucketMiddle(b);
    }
    return BucketMiddle(kBuckets - 1);
}

void PeakFrameStats::Add(int balls, double ms) {
    if (balls <= 0) return;
    if (balls > _peak) {
        _peak = balls;
        // Keep the counts b with b * 10 >= peak * 9, the frames within 10 % of the new peak.
        const int lowest = (_peak * 9 + 9) / 10;
        _byBalls.erase(_byBalls.begin(), _byBalls.lower_bound(lowest));
    }
    if (balls * 10 >= _peak * 9) ++_byBalls[balls][FrameStats::Bucket(ms)];
}

double PeakFrameStats::Percentile(double p) const {
    std::map<int, std::uint64_t> merged;
    std::uint64_t total = 0;
    for (const auto& [balls, buckets] : _byBalls)
        for (const auto& [bucket, n] : buckets) {
            merged[bucket] += n;
            total += n;
        }
    if (total == 0) return 0;
    const std::uint64_t rank = Rank(p, total);
    std::uint64_t seen = 0;
    for (const auto& [bucket, n] : merged) {
        seen += n;
        if (seen >= rank) return FrameStats::BucketMiddle(bucket);
    }
    return FrameStats::BucketMiddle(merged.rbegin()->first);
}

}  // namespace app
