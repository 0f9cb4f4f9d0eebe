#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {
class SceneObject;
class TemplateReader;
}

namespace app {

// Builds the scene to run from an object template file under assets/.
//
//   SceneLoader::Load("scenes/Game", error)
//
// reads assets/scenes/Game.json (the object template format of TemplateReader) and copies its
// root, with everything below it, into the runtime's main scene as one root object; references
// between objects of the file point at the copies. "demo" names the demo scene
// ("scenes/Demo"). On failure nothing is added and `error` names the file and what is wrong.
//
// Read and Place are its two halves, for a host that spreads the start over frames: Read makes
// the tree from the file (nothing is added to the scene yet), Place copies it into the scene.
// A SceneLoader object reads a part at a time: Step works for about `budget` (the file's text
// is the first part, then objects and fields of the tree) and says whether it is done; Take
// (once) gives what Read would.
class SceneLoader {
public:
    explicit SceneLoader(const std::string& path);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;
    bool Step(std::chrono::steady_clock::duration budget);
    std::unique_ptr<platform::SceneObject> Take(std::string& error);

    static constexpr const char* kDemo = "scenes/Demo";
    static platform::SceneObject* Load(const std::string& path, std::string& error);
    static std::unique_ptr<platform::SceneObject> Read(const std::string& path, std::string& error);
    static platform::SceneObject& Place(const platform::SceneObject& tree);
    // The resource path that a --scene value names.
    static std::string Resolve(const std::string& path);

private:
    std::string _resource;
    std::optional<nlohmann::ordered_json> _json;
    std::unique_ptr<platform::TemplateReader> _reader;
    std::string _error;
    bool _failed = false;
};

}  // namespace app
