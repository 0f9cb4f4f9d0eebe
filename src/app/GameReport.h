#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

// The "game" object of the headless report. Game code adds a writer from its .cpp:
//   static const bool kReported = app::GameReport::Add("money", [](nlohmann::ordered_json& game) {
//       game["money"] = ...;
//   });
// Writers run once, after the last frame, in the order they were added.
class GameReport {
public:
    using Writer = std::function<void(nlohmann::ordered_json& game)>;
    static bool Add(const std::string& name, Writer writer);
    static nlohmann::ordered_json Collect();
};

}  // namespace app
