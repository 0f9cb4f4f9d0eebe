#include "app/RunReport.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>

#include "app/GameReport.h"

namespace app {

double RunReport::ThreadCpuMs() {
    timespec t{};
#ifdef __EMSCRIPTEN__
    // A page has no CPU clock of its own; its one thread does nothing else during a frame.
    clock_gettime(CLOCK_MONOTONIC, &t);
#else
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
#endif
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double RunReport::Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, i == 0 ? 0 : i - 1)];
}

double RunReport::Rounded(double v) { return std::round(v * 1000) / 1000; }

nlohmann::ordered_json RunReport::Base(const std::vector<double>& frameMs, std::uint32_t seed, const std::string& scene) {
    nlohmann::ordered_json report;
    report["frames"] = frameMs.size();
    report["frame_ms_median"] = Rounded(Percentile(frameMs, 0.5));
    report["frame_ms_p99"] = Rounded(Percentile(frameMs, 0.99));
    report["seed"] = seed;
    report["scene"] = scene;
    report["game"] = GameReport::Collect();
    return report;
}

bool RunReport::Write(const nlohmann::ordered_json& report, const std::string& file, std::string& error) {
    std::ofstream out(file);
    out << report.dump(2) << "\n";
    if (!out) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace app
