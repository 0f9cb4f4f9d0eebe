#pragma once
#include <memory>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace platform {

// Destroys `object` (and its subtree) at the end of this frame, or `delaySeconds` of game time later.
void Destroy(SceneObject& object, double delaySeconds = 0);
inline void Destroy(SceneObject* object, double delaySeconds = 0) {
    if (object) Destroy(*object, delaySeconds);
}
// Destroys at once: handles read empty and the object leaves its parent now.
void DestroyImmediate(SceneObject& object);

// Deep copy of `source` (a template or a live object) as a child of `parent`, or as a root of
// `parent`'s scene / the main scene when parent is null. Editor data is copied, references that
// point inside the copied tree are redirected to the copies, run-time fields start at defaults.
SceneObject& Instantiate(const SceneObject& source, SceneObject* parent = nullptr);
SceneObject& Instantiate(const SceneObject& source, SceneObject* parent, Vec3 worldPosition, Quat worldRotation);

// A copy that belongs to no parent yet and whose behaviours have not been created; `scene` may be
// null for a template. Used by Instantiate and by the template loader.
std::unique_ptr<SceneObject> CopyDetached(const SceneObject& source, Scene* scene);

// The copy of a behaviour template: Instantiate its object and return the same behaviour on the copy.
template <class T>
T& Instantiate(const T& behaviourTemplate, SceneObject* parent = nullptr) {
    SceneObject& copy = Instantiate(behaviourTemplate.Object(), parent);
    return *copy.template GetBehaviour<T>();
}
template <class T>
T& Instantiate(const T& behaviourTemplate, SceneObject* parent, Vec3 worldPosition, Quat worldRotation) {
    SceneObject& copy = Instantiate(behaviourTemplate.Object(), parent, worldPosition, worldRotation);
    return *copy.template GetBehaviour<T>();
}

}  // namespace platform
