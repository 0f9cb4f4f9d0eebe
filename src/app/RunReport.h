#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/FrameStats.h"

namespace app {

// The JSON report of a headless run or a simulation.
class RunReport {
public:
    // Rounded to three decimals for reading: milliseconds to the microsecond, seconds to the millisecond.
    static double Rounded(double v);
    // frames, frame_ms_median, frame_ms_p99, seed, scene and the "game" object.
    static nlohmann::ordered_json Base(const FrameStats& frames, std::uint32_t seed, const std::string& scene);
    // Writes `report` to `file`; false with `error` set when it cannot.
    static bool Write(const nlohmann::ordered_json& report, const std::string& file, std::string& error);
};

}  // namespace app
