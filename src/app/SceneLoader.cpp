#include "app/SceneLoader.h"

#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateReader.h"

namespace app {

std::string SceneLoader::Resolve(const std::string& path) { return path == "demo" ? kDemo : path; }

platform::SceneObject* SceneLoader::Load(const std::string& path, std::string& error) {
    std::unique_ptr<platform::SceneObject> tree = Read(path, error);
    return tree ? &Place(*tree) : nullptr;
}

std::unique_ptr<platform::SceneObject> SceneLoader::Read(const std::string& path, std::string& error) {
    std::string resource = Resolve(path);
    auto json = platform::Resources::LoadJson(resource, &error);
    if (!json) {
        if (error.empty()) error = "scene " + resource + " not found under " + platform::Resources::Root().string();
        return nullptr;
    }
    std::string file = resource + ".json";
    std::unique_ptr<platform::SceneObject> tree = platform::TemplateReader::Read(*json, file, error);
    if (!tree && error.empty()) error = "scene " + file + " cannot be read";
    return tree;
}

platform::SceneObject& SceneLoader::Place(const platform::SceneObject& tree) { return platform::Instantiate(tree, nullptr); }

}  // namespace app
