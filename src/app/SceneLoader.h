#pragma once
#include <memory>
#include <string>

namespace platform {
class SceneObject;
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
class SceneLoader {
public:
    static constexpr const char* kDemo = "scenes/Demo";
    static platform::SceneObject* Load(const std::string& path, std::string& error);
    static std::unique_ptr<platform::SceneObject> Read(const std::string& path, std::string& error);
    static platform::SceneObject& Place(const platform::SceneObject& tree);
    // The resource path that a --scene value names.
    static std::string Resolve(const std::string& path);
};

}  // namespace app
