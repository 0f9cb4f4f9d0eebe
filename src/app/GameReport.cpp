/*
 * Keeps a list of named writers and runs them on one shared JSON object, so a later writer can see
 * and replace earlier keys.
 */
#include "app/GameReport.h"

#include <vector>

#include "platform/core/Log.h"

namespace app {

namespace {
std::vector<std::pair<std::string, GameReport::Writer>>& Writers() {
    // Built on first use, so static initializers in other .cpp files can add writers whatever
    // order they run in.
    static std::vector<std::pair<std::string, GameReport::Writer>> writers;
    return writers;
}
}  // namespace

bool GameReport::Add(const std::string& name, Writer writer) {
    Writers().emplace_back(name, std::move(writer));
    return true;
}

nlohmann::ordered_json GameReport::Collect() {
    nlohmann::ordered_json game = nlohmann::ordered_json::object();
    for (auto& [name, writer] : Writers()) {
        try {
            writer(game);
        } catch (const std::exception& e) {
            platform::Log::Error("Report " + name + " failed: " + e.what());
        }
    }
    return game;
}

}  // namespace app
