#pragma once
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace testsupport {

// The tuning record the game ships (assets/PlayerData.json), for tests whose expectations follow
// the shipped tables rather than restating their figures.
inline nlohmann::json ShippedTuning() {
    std::ifstream in(std::filesystem::path(CASHFALL_ASSET_DIR) / "PlayerData.json");
    return nlohmann::json::parse(in);
}

}  // namespace testsupport
