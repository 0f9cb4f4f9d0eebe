#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

class Behaviour;
class Scene;

// A node of a scene: name, tag, layer, own active flag, local placement, behaviours and children.
// Objects are created through Scene::CreateObject or by copying a template (Instantiate), and
// destroyed through Destroy / DestroyImmediate (Lifecycle.h); never delete one yourself.
class SceneObject : public Tracked {
public:
    ~SceneObject() override;
    // An object outside every scene: the root of an object template.
    static std::unique_ptr<SceneObject> CreateDetached(const std::string& name);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    // Physics layer index (see Layers.h); 0 is the default layer.
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    // The object's own flag, and whether it and every ancestor are active.
    bool ActiveSelf() const { return _activeSelf; }
    // Kept up to date at every change of a flag, a parent or a scene, so asking costs nothing.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Runs the enable/disable (and first-time creation) calls of the affected behaviours.
    void SetActive(bool active);

    Scene* GetScene() const { return _scene; }
    SceneObject* Parent() const { return _parent; }
    // Re-parents; with keepWorld the world placement is kept, otherwise the local one.
    // A null parent makes the object a root of its scene.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }
    size_t ChildCount() const { return _children.size(); }
    SceneObject* Child(size_t i) const { return i < _children.size() ? _children[i].get() : nullptr; }
    SceneObject* FindChild(const std::string& name) const;
    // Path of names below this object, separated by '/'.
    SceneObject* FindPath(const std::string& path);
    bool IsDescendantOf(const SceneObject* ancestor) const;
    // Names from the scene root down to this object, separated by '/'.
    std::string PathName() const;

    // Placement. Local values are relative to the parent; world values combine the ancestors'
    // (scale is combined per axis, which is exact for the unrotated or uniformly scaled trees we use).
    // World values are cached and recomputed only after this object or an ancestor moved.
    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) {
        if (p == _localPosition) return;
        _localPosition = p;
        MarkWorldDirty();
    }
    Quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(Quat q) {
        if (q == _localRotation) return;
        _localRotation = q;
        MarkWorldDirty();
    }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) {
        if (s == _localScale) return;
        _localScale = s;
        MarkWorldDirty();
    }
    Vec3 Position() const {
        UpdateWorld();
        return _world.position;
    }
    void SetPosition(Vec3 world);
    Quat Rotation() const {
        UpdateWorld();
        return _world.rotation;
    }
    void SetRotation(Quat world);
    Vec3 WorldScale() const {
        UpdateWorld();
        return _world.scale;
    }
    Vec3 TransformPoint(Vec3 local) const;
    // Changes whenever the world placement or scale may have changed since it was last read, so
    // a copy of the placement taken along with the number holds while the number stays the same.
    // Reading it brings the cached world values up to date, which is what makes later changes count.
    std::uint32_t PlacementVersion() const {
        UpdateWorld();
        return _world.version;
    }
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Behaviours in the order they were added.
    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return _behaviours; }
    template <class T, class... Args>
    T& AddBehaviour(Args&&... args) {
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *b;
        Attach(std::move(b), true);
        return ref;
    }
    // Attaches a behaviour; with awaken false the creation calls wait for the caller (copying, loading).
    Behaviour& Attach(std::unique_ptr<Behaviour> behaviour, bool awaken);

    template <class T>
    T* GetBehaviour() const;
    template <class T>
    std::vector<T*> GetBehaviours() const;
    // This object or its nearest ancestor that has one.
    template <class T>
    T* GetBehaviourInParent() const;
    // This object and its descendants, depth first in hierarchy order.
    template <class T>
    T* GetBehaviourInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetBehavioursInChildren(bool includeInactive = false) const;

    // Internal: used by Scene, copying and destruction.
    void Internal_SetScene(Scene* scene);
    void Internal_Awaken();
    bool Internal_Destroying() const { return _destroying; }
    std::unique_ptr<SceneObject> Internal_Detach();
    // Moves every child being destroyed into `out` in one pass, keeping the others in order.
    void Internal_ReleaseDestroyedChildren(std::vector<std::unique_ptr<SceneObject>>& out);
    // What Internal_Detach does to the object itself once it has left its parent or scene.
    void Internal_Unparented();
    void Internal_AddChild(std::unique_ptr<SceneObject> child);
    void Internal_BeginDestroy();
    void Internal_SetActiveRaw(bool active) {
        _activeSelf = active;
        RefreshActive();
    }

private:
    friend class Scene;
    SceneObject(std::string name, Scene* scene);
    void PropagateActive(bool wasActive, bool nowActive);
    // Recomputes the active-in-hierarchy flag here and below.
    void RefreshActive();
    // A dirty object's descendants are all dirty, so marking stops at the first dirty one.
    void MarkWorldDirty();
    void UpdateWorld() const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
    // False when no behaviour here is a T (remembered per class until a behaviour is attached).
    template <class T>
    bool MayHave() const;
    template <class T>
    static T* Internal_As(Behaviour* b);

    std::string _name;
    std::string _tag;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroying = false;
    Scene* _scene = nullptr;
    SceneObject* _parent = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Behaviour>> _behaviours;
    mutable std::uint64_t _kinds = 0, _kindsKnown = 0;
    Vec3 _localPosition{};
    Quat _localRotation{};
    Vec3 _localScale{1, 1, 1};
    struct World {
        Vec3 position{};
        Quat rotation{};
        Vec3 scale{1, 1, 1};
        bool dirty = true;
        std::uint32_t version = 1;
    };
    mutable World _world;
};

}  // namespace platform

#include "platform/core/Behaviour.h"

namespace platform {

// Behaviour classes (Behaviour and below) are found by remembered kind bits; anything else (an
// interface a behaviour implements) by dynamic_cast.
template <class T>
T* SceneObject::Internal_As(Behaviour* b) {
    if constexpr (std::is_base_of_v<Behaviour, T>) return b->Internal_Is<T>() ? static_cast<T*>(b) : nullptr;
    else return dynamic_cast<T*>(b);
}

template <class T>
bool SceneObject::MayHave() const {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        const KindMask bit = KindBit<T>();
        if (bit == 0) return true;
        if (!(_kindsKnown & bit)) {
            _kindsKnown |= bit;
            for (auto& b : _behaviours)
                if (b->Internal_Is<T>()) _kinds |= bit;
        }
        return (_kinds & bit) != 0;
    } else {
        return true;
    }
}

template <class T>
T* SceneObject::GetBehaviour() const {
    if (!MayHave<T>()) return nullptr;
    for (auto& b : _behaviours)
        if (!b->Internal_Destroyed())
            if (auto* t = Internal_As<T>(b.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetBehaviours() const {
    std::vector<T*> out;
    if (!MayHave<T>()) return out;
    for (auto& b : _behaviours)
        if (!b->Internal_Destroyed())
            if (auto* t = Internal_As<T>(b.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetBehaviourInParent() const {
    for (const SceneObject* o = this; o; o = o->_parent)
        if (T* t = o->GetBehaviour<T>()) return t;
    return nullptr;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeSelf) return;
    if (MayHave<T>())
        for (auto& b : _behaviours)
            if (!b->Internal_Destroyed())
                if (auto* t = Internal_As<T>(b.get())) out.push_back(t);
    for (auto& c : _children)
        if (!c->_destroying) c->CollectInChildren(out, includeInactive);
}

template <class T>
T* SceneObject::GetBehaviourInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    std::vector<T*> all;
    CollectInChildren(all, includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <class T>
std::vector<T*> SceneObject::GetBehavioursInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    CollectInChildren(out, includeInactive);
    return out;
}

}  // namespace platform
