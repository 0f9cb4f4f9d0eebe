/*
 * Reads a scene file into an object tree, in steps or in one go, and copies that tree into the
 * running scene. Step does the work and Take collects the result, driving Step to the end if the
 * caller has not. A failure is remembered in _failed and _error until Take reports it.
 */
#include "app/SceneLoader.h"

#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateReader.h"

namespace app {

std::string SceneLoader::Resolve(const std::string& path) { return path == "demo" ? kDemo : path; }

platform::SceneObject* SceneLoader::Load(const std::string& path, std::string& error) {
    // Place makes a copy, so the tree read here is freed on return while the placed object lives
    // on.
    std::unique_ptr<platform::SceneObject> tree = Read(path, error);
    return tree ? &Place(*tree) : nullptr;
}

SceneLoader::SceneLoader(const std::string& path) : _resource(Resolve(path)) {}

SceneLoader::~SceneLoader() = default;

bool SceneLoader::Step(std::chrono::steady_clock::duration budget) {
    // True means there is nothing left to do, which includes failure; Take tells the two apart.
    if (_failed) return true;
    if (!_json) {
        _json = platform::Resources::LoadJson(_resource, &_error);
        if (!_json) {
            if (_error.empty()) _error = "scene " + _resource + " not found under " + platform::Resources::Root().string();
            _failed = true;
            return true;
        }
        // Loading the text takes a whole step whatever the budget, so the tree is begun in the
        // next one.
        _reader = std::make_unique<platform::TemplateReader>(*_json, _resource + ".json");
        return false;
    }
    return _reader->Step(budget);
}

std::unique_ptr<platform::SceneObject> SceneLoader::Take(std::string& error) {
    while (!Step(std::chrono::steady_clock::duration::max())) {
    }
    if (_failed) {
        error = _error;
        return nullptr;
    }
    std::unique_ptr<platform::SceneObject> tree = _reader->Take(error);
    if (!tree && error.empty()) error = "scene " + _resource + ".json cannot be read";
    return tree;
}

std::unique_ptr<platform::SceneObject> SceneLoader::Read(const std::string& path, std::string& error) {
    return SceneLoader(path).Take(error);
}

platform::SceneObject& SceneLoader::Place(const platform::SceneObject& tree) { return platform::Instantiate(tree, nullptr); }

}  // namespace app
