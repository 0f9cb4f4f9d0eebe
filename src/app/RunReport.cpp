/*
 * Builds the part of the report that runs share, including what GameReport collects, and writes a
 * report as indented JSON.
 */
#include "app/RunReport.h"

#include <cmath>
#include <fstream>

#include "app/GameReport.h"

namespace app {

// 16.66667 becomes 16667 after scaling and rounding, then 16.667.
double RunReport::Rounded(double v) { return std::round(v * 1000) / 1000; }

nlohmann::ordered_json RunReport::Base(const FrameStats& frames, std::uint32_t seed, const std::string& scene) {
    nlohmann::ordered_json report;
    report["frames"] = frames.Count();
    report["frame_ms_median"] = Rounded(frames.Percentile(0.5));
    report["frame_ms_p99"] = Rounded(frames.Percentile(0.99));
    report["seed"] = seed;
    report["scene"] = scene;
    report["game"] = GameReport::Collect();
    return report;
}

bool RunReport::Write(const nlohmann::ordered_json& report, const std::string& file, std::string& error) {
    std::ofstream out(file);
    out << report.dump(2) << "\n";
    // A failed open also leaves the stream in a failed state, so this one check covers it too.
    if (!out) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace app
