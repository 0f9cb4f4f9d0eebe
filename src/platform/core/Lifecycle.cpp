/*
 * Passes destruction on to the current runtime, and copies object trees in two passes. The first
 * pass builds objects and behaviours and records which copy belongs to which source; the second
 * copies the fields. Instantiate then attaches the finished tree to its parent or scene and
 * awakens it last.
 */
#include "platform/core/Lifecycle.h"

#include <unordered_map>

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldCopier.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

void Destroy(SceneObject& object, double delaySeconds) { Runtime::Current().DestroyAtEndOfFrame(object, delaySeconds); }

void DestroyImmediate(SceneObject& object) { Runtime::Current().DestroyNow(object); }

namespace {

// Non-owning: the two trees own these behaviours and must both outlive the list.
struct CopyPair {
    const Behaviour* from;
    Behaviour* to;
};

std::unique_ptr<SceneObject> CopyTree(const SceneObject& src, Scene* scene, RemapTable& map, std::vector<CopyPair>& pairs) {
    std::unique_ptr<SceneObject> dst = scene ? scene->Internal_NewObject(src.Name()) : SceneObject::CreateDetached(src.Name());
    map.objects[&src] = dst.get();
    dst->SetTag(src.Tag());
    dst->SetLayer(src.Layer());
    dst->Internal_SetActiveRaw(src.ActiveSelf());
    dst->SetLocalPosition(src.LocalPosition());
    dst->SetLocalRotation(src.LocalRotation());
    dst->SetLocalScale(src.LocalScale());
    for (auto& b : src.Behaviours()) {
        if (b->Internal_Destroyed()) continue;
        std::unique_ptr<Behaviour> copy = BehaviourRegistry::CreateLike(*b);
        if (!copy) {
            Log::Error("cannot copy behaviour of unregistered type " + BehaviourRegistry::NameOf(*b) + " on " + src.PathName());
            // The rest of the tree is still copied; this behaviour gets no entry in the map or the
            // pair list.
            continue;
        }
        copy->Internal_SetEnabledRaw(b->Enabled());
        Behaviour& attached = dst->Attach(std::move(copy), false);
        map.behaviours[b.get()] = &attached;
        pairs.push_back({b.get(), &attached});
    }
    for (auto& c : src.Children()) {
        if (c->Internal_Destroying()) continue;
        dst->Internal_AddChild(CopyTree(*c, scene, map, pairs));
    }
    return dst;
}

}  // namespace

std::unique_ptr<SceneObject> CopyDetached(const SceneObject& source, Scene* scene) {
    RemapTable map;
    std::vector<CopyPair> pairs;
    std::unique_ptr<SceneObject> root = CopyTree(source, scene, map, pairs);
    // Waits until the whole tree exists, because a field on the first child may refer to a
    // behaviour on the last one, which would not be in the map any earlier.
    for (auto& p : pairs) CopyFields(*p.from, *p.to, map);
    return root;
}

SceneObject& Instantiate(const SceneObject& source, SceneObject* parent) {
    // The scene can be null when the parent belongs to none; the copy is then built detached, and
    // the scene is only dereferenced below when there is no parent.
    Scene* scene = parent ? parent->GetScene() : &Runtime::Current().MainScene();
    std::unique_ptr<SceneObject> root = CopyDetached(source, scene);
    // Taken before the move: ownership passes on, but the object stays at the same address.
    SceneObject& ref = *root;
    if (parent) parent->Internal_AddChild(std::move(root));
    else scene->Internal_AddRoot(std::move(root));
    ref.Internal_Awaken();
    return ref;
}

SceneObject& Instantiate(const SceneObject& source, SceneObject* parent, Vec3 worldPosition, Quat worldRotation) {
    Scene* scene = parent ? parent->GetScene() : &Runtime::Current().MainScene();
    std::unique_ptr<SceneObject> root = CopyDetached(source, scene);
    SceneObject& ref = *root;
    if (parent) parent->Internal_AddChild(std::move(root));
    else scene->Internal_AddRoot(std::move(root));
    // The world pose is set once the parent is in place and before awakening, so code run by
    // Internal_Awaken already finds the copy where it belongs.
    ref.SetPosition(worldPosition);
    ref.SetRotation(worldRotation);
    ref.Internal_Awaken();
    return ref;
}

}  // namespace platform
