#pragma once
#include <unordered_map>

namespace platform {

class Behaviour;
class SceneObject;

// Old-to-new pointers of one copy operation.
struct RemapTable {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Behaviour*, Behaviour*> behaviours;
};

// Copies the editor fields of `from` into `to` (same type). References to objects or behaviours
// inside the copied tree are redirected through `map`; others keep pointing where they did.
void CopyFields(const Behaviour& from, Behaviour& to, const RemapTable& map);

}  // namespace platform
