#pragma once
#include <array>
#include <cstdint>
#include <map>

namespace app {

// Frame times of a run in fixed memory, however long it lasts: a histogram on a logarithmic
// scale, each bucket 0.5 % wide, from 1 microsecond to 100 seconds. A percentile read from it is
// within 0.5 % of the exact one.
class FrameStats {
public:
    void Add(double ms);
    std::uint64_t Count() const { return _count; }
    // The nearest-rank percentile `p` (0..1), as the middle of its bucket; 0 before any frame.
    double Percentile(double p) const;

    static constexpr double kMinMs = 1e-3;
    static constexpr int kBuckets = 3700;  // ln(1e8) / ln(1.005), rounded up
    static int Bucket(double ms);
    static double BucketMiddle(int bucket);

private:
    std::array<std::uint32_t, kBuckets> _counts{};
    std::uint64_t _count = 0;
};

// Frame times of the frames whose ball count lies within 10 % of the run's peak. Entries fall
// out as the peak rises, so the memory follows the game's ball range, never the run's length.
class PeakFrameStats {
public:
    void Add(int balls, double ms);
    int PeakBalls() const { return _peak; }
    double Percentile(double p) const;

private:
    int _peak = 0;
    // balls -> (frame-time bucket -> frames)
    std::map<int, std::map<int, std::uint64_t>> _byBalls;
};

}  // namespace app
