/*
 * Implements the object tree: ownership of children and behaviours, the cached active flag, world
 * placement computed on demand, and destruction in stages. Re-parenting detaches, sets the scene,
 * attaches and refreshes the flags before it runs behaviour hooks, so hooks see a finished tree.
 * Placement setters only mark the subtree dirty; the next read recomputes what it needs, ancestors
 * first.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Behaviour.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace platform {

SceneObject::SceneObject(std::string name, Scene* scene)
    : _name(std::move(name)), _activeInHierarchy(scene != nullptr), _scene(scene) {}

SceneObject::~SceneObject() {
    MarkDead();
    // Left to the language, behaviours would go before children, as members die in reverse order
    // of declaration.
    _children.clear();
    _behaviours.clear();
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(const std::string& name) {
    return std::unique_ptr<SceneObject>(new SceneObject(name, nullptr));
}

// Sets its own flag before visiting the children, because each child reads its parent's. No hooks
// run here.
void SceneObject::RefreshActive() {
    _activeInHierarchy = _activeSelf && _scene != nullptr && (!_parent || _parent->_activeInHierarchy);
    for (auto& c : _children) c->RefreshActive();
}

void SceneObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    // Under an inactive parent both readings are false, so the change is only recorded; the hooks
    // run when the parent turns active.
    bool was = ActiveInHierarchy();
    _activeSelf = active;
    RefreshActive();
    bool now = ActiveInHierarchy();
    if (was != now) PropagateActive(was, now);
}

void SceneObject::PropagateActive(bool was, bool now) {
    // Walk a snapshot: hooks may add behaviours or children while we go.
    if (now) {
        std::vector<Behaviour*> bs;
        for (auto& b : _behaviours) bs.push_back(b.get());
        for (Behaviour* b : bs) {
            // A hook of an earlier behaviour may have destroyed this one or switched the object
            // off, so both are checked again, and activity once more after creation.
            if (b->Internal_Destroyed() || !ActiveInHierarchy()) continue;
            if (!b->Internal_Created()) b->Internal_Create();
            if (b->Enabled() && ActiveInHierarchy()) b->Internal_Activate();
        }
    } else {
        std::vector<Behaviour*> bs;
        for (auto& b : _behaviours) bs.push_back(b.get());
        for (Behaviour* b : bs)
            if (!b->Internal_Destroyed()) b->Internal_Deactivate();
    }
    std::vector<Ref<SceneObject>> kids;
    for (auto& c : _children) kids.emplace_back(c.get());
    // A child whose own flag is off was inactive before and stays so. A hook may also have moved
    // or destroyed a child, hence the checks at each step.
    for (auto& k : kids)
        if (SceneObject* c = k.Get())
            if (c->_activeSelf && c->_parent == this) c->PropagateActive(was, now);
}

void SceneObject::Internal_Awaken() {
    if (ActiveInHierarchy()) PropagateActive(false, true);
}

void SceneObject::Internal_SetScene(Scene* scene) {
    if (_scene != scene && _scene == nullptr && scene != nullptr) {
        // Setting _scene here makes the comparison below equal, so a first entry into a scene is
        // not counted as a move.
        _scene = scene;
        // Behaviours attached while detached join the frame calls now.
        for (auto& b : _behaviours) Runtime::Current().Internal_Register(*b);
    }
    if (_scene != scene) Runtime::Current().Internal_NoteSceneMove();
    _scene = scene;
    _activeInHierarchy = _activeSelf && _scene != nullptr && (!_parent || _parent->_activeInHierarchy);
    for (auto& c : _children) c->Internal_SetScene(scene);
}

Behaviour& SceneObject::Attach(std::unique_ptr<Behaviour> behaviour, bool awaken) {
    Behaviour& b = *behaviour;
    b.Internal_SetObject(this);
    _behaviours.push_back(std::move(behaviour));
    // Forgets which kinds were looked up, or MayHave could keep answering that the new behaviour's
    // class is absent.
    _kindsKnown = 0;
    if (_scene) Runtime::Current().Internal_Register(b);
    if (awaken && ActiveInHierarchy()) {
        b.Internal_Create();
        if (b.Enabled() && ActiveInHierarchy() && !b.Internal_Destroyed()) b.Internal_Activate();
    }
    return b;
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
    for (auto& c : _children)
        if (!c->_destroying && c->_name == name) return c.get();
    return nullptr;
}

// Empty parts and "." stay put, so "a//b" equals "a/b" and an empty path gives this object. For
// "../a" the first part climbs to the parent and the second searches its children.
SceneObject* SceneObject::FindPath(const std::string& path) {
    SceneObject* o = this;
    size_t start = 0;
    while (o && start <= path.size()) {
        size_t end = path.find('/', start);
        std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && part != ".") o = part == ".." ? o->_parent : o->FindChild(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return o;
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->_parent)
        if (o == ancestor) return true;
    return false;
}

std::string SceneObject::PathName() const {
    return _parent ? _parent->PathName() + "/" + _name : _name;
}

void SceneObject::MarkWorldDirty() {
    if (_world.dirty) return;
    _world.dirty = true;
    ++_world.version;
    for (auto& c : _children) c->MarkWorldDirty();
}

void SceneObject::UpdateWorld() const {
    if (!_world.dirty) return;
    if (_parent) {
        // Ancestors are refreshed first, so a clean object never sits under a dirty one, which
        // MarkWorldDirty's early stop relies on. On one axis, parent position 10, scale 2 and no
        // rotation turn local 1 into 10 + 2 * 1 = 12.
        _parent->UpdateWorld();
        const World& p = _parent->_world;
        _world.position = p.position + p.rotation * Vec3::Scale(p.scale, _localPosition);
        _world.rotation = p.rotation * _localRotation;
        _world.scale = Vec3::Scale(p.scale, _localScale);
    } else {
        _world.position = _localPosition;
        _world.rotation = _localRotation;
        _world.scale = _localScale;
    }
    _world.dirty = false;
}

void SceneObject::SetPosition(Vec3 world) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(world) : world);
}

void SceneObject::SetRotation(Quat world) {
    SetLocalRotation(_parent ? _parent->Rotation().Inverse() * world : world);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    return Position() + Rotation() * Vec3::Scale(WorldScale(), local);
}

// Undoes TransformPoint in reverse order: offset, rotation, scale. World 12 under position 10 and
// scale 2 gives (12 - 10) / 2 = 1; an axis of zero scale has no inverse and gives 0.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    Vec3 d = Rotation().Inverse() * (world - Position());
    Vec3 s = WorldScale();
    auto safe = [](float v, float sc) { return sc != 0 ? v / sc : 0.0f; };
    return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

std::unique_ptr<SceneObject> SceneObject::Internal_Detach() {
    if (_parent) {
        auto& siblings = _parent->_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
        assert(it != siblings.end());
        std::unique_ptr<SceneObject> self = std::move(*it);
        siblings.erase(it);
        Internal_Unparented();
        return self;
    }
    if (_scene) return _scene->Internal_RemoveRoot(this);
    return nullptr;
}

void SceneObject::Internal_Unparented() {
    _parent = nullptr;
    // Cleared first because MarkWorldDirty returns at once on a dirty object and the version would
    // not rise.
    _world.dirty = false;
    MarkWorldDirty();
    RefreshActive();
}

void SceneObject::Internal_ReleaseDestroyedChildren(std::vector<std::unique_ptr<SceneObject>>& out) {
    size_t kept = 0;
    for (size_t i = 0; i < _children.size(); ++i) {
        if (_children[i]->_destroying) {
            _children[i]->Internal_Unparented();
            out.push_back(std::move(_children[i]));
        } else {
            _children[kept++] = std::move(_children[i]);
        }
    }
    _children.resize(kept);
}

void SceneObject::Internal_AddChild(std::unique_ptr<SceneObject> child) {
    child->_parent = this;
    child->_world.dirty = false;
    child->MarkWorldDirty();
    child->RefreshActive();
    _children.push_back(std::move(child));
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == _parent) return;
    assert(!parent || !parent->IsDescendantOf(this));
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = WorldScale();
    bool was = ActiveInHierarchy();
    std::unique_ptr<SceneObject> self = Internal_Detach();
    if (!self) return;
    if (parent) {
        // Internal_AddChild does not set the scene, yet the active flag it refreshes depends on
        // it.
        if (parent->_scene != _scene) Internal_SetScene(parent->_scene);
        parent->Internal_AddChild(std::move(self));
    } else {
        _scene->Internal_AddRoot(std::move(self));
    }
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        // A world scale of 2 under a parent scale of 4 becomes local 0.5; under a zero scale the
        // value is kept undivided.
        Vec3 ps = _parent ? _parent->WorldScale() : Vec3::One();
        auto safe = [](float v, float sc) { return sc != 0 ? v / sc : v; };
        SetLocalScale({safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)});
    }
    bool now = ActiveInHierarchy();
    if (was != now) PropagateActive(was, now);
}

void SceneObject::Internal_BeginDestroy() {
    if (_destroying) return;
    // Set first so that a repeated request returns at once. Children get their destruction calls
    // before this object's own behaviours, and the memory stays until the owner releases it.
    _destroying = true;
    for (auto& c : _children) c->Internal_BeginDestroy();
    for (auto& b : _behaviours) b->Internal_Destroy();
    MarkDead();
}

}  // namespace platform
