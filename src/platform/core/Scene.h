#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/SceneObject.h"

namespace platform {

class Scene;

// Per-scene service (a physics world, say) created on first use and stepped by the runtime.
class SceneExtension {
public:
    virtual ~SceneExtension() = default;
    // One fixed step of the scene's simulation (only while the scene simulates by itself).
    virtual void FixedStep(float) {}
};

// A tree of objects. The runtime has a main scene, scenes added beside it (the trajectory
// preview's world), and a scene of objects kept across scene changes.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    // Whether the runtime steps this scene's extensions (physics) on its own fixed steps.
    bool AutoSimulate() const { return _autoSimulate; }
    void SetAutoSimulate(bool on) { _autoSimulate = on; }

    // A new, empty, active object; a root of this scene or a child of `parent` (local placement zero).
    SceneObject& CreateObject(const std::string& name, SceneObject* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return _roots; }
    SceneObject* FindRoot(const std::string& name) const;
    // Moves a root object of another scene (or a detached object) here as a root, keeping its world placement.
    void MoveHere(SceneObject& object);

    template <class T>
    T& Extension() {
        for (auto& e : _extensions)
            if (e.type == std::type_index(typeid(T))) return static_cast<T&>(*e.ext);
        auto p = std::make_unique<T>(*this);
        T& ref = *p;
        _extensions.push_back({std::type_index(typeid(T)), std::move(p)});
        return ref;
    }
    template <class T>
    T* FindExtension() const {
        for (auto& e : _extensions)
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.ext.get());
        return nullptr;
    }
    void StepExtensions(float dt);

    // Internal: used by SceneObject when objects move between parents and scenes.
    void Internal_AddRoot(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> Internal_RemoveRoot(SceneObject* object);
    // Moves every root being destroyed into `out` in one pass.
    void Internal_ReleaseDestroyedRoots(std::vector<std::unique_ptr<SceneObject>>& out);
    std::unique_ptr<SceneObject> Internal_NewObject(const std::string& name);

private:
    struct Ext {
        std::type_index type;
        std::unique_ptr<SceneExtension> ext;
    };
    std::string _name;
    bool _autoSimulate = true;
    std::vector<std::unique_ptr<SceneObject>> _roots;
    std::vector<Ext> _extensions;
};

}  // namespace platform
