/*
 * Keeps a scene's root objects and extensions and passes ownership of objects in and out of the
 * root list. A new object goes straight to that list or to a parent, so callers hold only
 * references. Destroyed roots stay listed, flagged as destroying, until one pass hands them on.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/Runtime.h"

namespace platform {

Scene::Scene(std::string name) : _name(std::move(name)) {}

Scene::~Scene() {
    // Tear objects down in order so behaviours get their destruction calls while the scene exists.
    for (auto& r : _roots) r->Internal_BeginDestroy();
    // Members die in reverse order of declaration, which would take the extensions first; clearing
    // by hand keeps them alive until the roots are gone.
    _roots.clear();
    _extensions.clear();
}

std::unique_ptr<SceneObject> Scene::Internal_NewObject(const std::string& name) {
    return std::unique_ptr<SceneObject>(new SceneObject(name, this));
}

SceneObject& Scene::CreateObject(const std::string& name, SceneObject* parent) {
    auto o = Internal_NewObject(name);
    SceneObject& ref = *o;
    if (parent) {
        // The parent may belong to another scene, and Internal_AddChild leaves the child's scene
        // alone.
        ref.Internal_SetScene(parent->GetScene());
        parent->Internal_AddChild(std::move(o));
    } else {
        Internal_AddRoot(std::move(o));
    }
    return ref;
}

SceneObject* Scene::FindRoot(const std::string& name) const {
    for (auto& r : _roots)
        if (!r->Internal_Destroying() && r->Name() == name) return r.get();
    return nullptr;
}

void Scene::MoveHere(SceneObject& object) {
    if (object.GetScene() == this && object.Parent() == nullptr) return;
    // Read while the parent link still exists; for a root, local and world values are the same.
    Vec3 p = object.Position();
    Quat q = object.Rotation();
    Vec3 s = object.WorldScale();
    bool was = object.ActiveInHierarchy();
    std::unique_ptr<SceneObject> owned = object.Internal_Detach();
    if (!owned) return;
    object.Internal_SetScene(this);
    object.SetLocalPosition(p);
    object.SetLocalRotation(q);
    object.SetLocalScale(s);
    Internal_AddRoot(std::move(owned));
    // An object held inactive by its old parent can turn active as a root and then needs its
    // creation and enable calls.
    bool now = object.ActiveInHierarchy();
    if (!was && now) object.Internal_Awaken();
    else if (was && !now) object.SetActive(object.ActiveSelf());
}

void Scene::Internal_AddRoot(std::unique_ptr<SceneObject> object) {
    object->Internal_SetScene(this);
    _roots.push_back(std::move(object));
}

std::unique_ptr<SceneObject> Scene::Internal_RemoveRoot(SceneObject* object) {
    auto it = std::find_if(_roots.begin(), _roots.end(), [object](auto& r) { return r.get() == object; });
    if (it == _roots.end()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    _roots.erase(it);
    return owned;
}

void Scene::Internal_ReleaseDestroyedRoots(std::vector<std::unique_ptr<SceneObject>>& out) {
    size_t kept = 0;
    // With roots A, B, C and B destroying, B goes to out, C moves to slot 1 and kept ends at 2.
    for (size_t i = 0; i < _roots.size(); ++i) {
        if (_roots[i]->Internal_Destroying()) out.push_back(std::move(_roots[i]));
        else _roots[kept++] = std::move(_roots[i]);
    }
    _roots.resize(kept);
}

void Scene::StepExtensions(float dt) {
    for (auto& e : _extensions) e.ext->FixedStep(dt);
}

}  // namespace platform
