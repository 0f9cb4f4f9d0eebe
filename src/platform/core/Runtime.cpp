#include "platform/core/Runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "platform/core/Behaviour.h"
#include "platform/core/RoutineRunner.h"
#include "platform/save/SaveStore.h"
#include "platform/tween/TweenManager.h"

namespace platform {

namespace {
Runtime* g_current = nullptr;
// At most this much game time of physics is caught up in one frame; the rest is dropped.
constexpr double kMaxPhysicsCatchUp = 1.0 / 3.0;
}  // namespace

Runtime::Runtime() {
    assert(!g_current && "one runtime at a time");
    g_current = this;
    _scenes.push_back(std::make_unique<Scene>("Main"));
    _persistent = std::make_unique<Scene>("Persistent");
    _tweens = std::make_unique<TweenManager>();
    _routines = std::make_unique<RoutineRunner>();
}

Runtime::~Runtime() {
    if (_store) _store->WaitIdle();
    _routines.reset();
    _scenes.clear();
    _persistent.reset();
    _retiredScenes.clear();
    _graveyard.clear();
    _tweens.reset();
    _systems.clear();
    _store.reset();
    // Settings last: what the scenes and systems undo on their way out still finds them.
    while (!_settings.empty()) {
        std::vector<std::unique_ptr<RuntimeSettings>> settings = std::move(_settings);
        _settings.clear();
    }
    g_current = nullptr;
}

size_t Runtime::Internal_NewSettingsSlot() {
    // Numbers the settings types of the program, not state of a run.
    static std::atomic<size_t> next{0};
    return next++;
}

Runtime& Runtime::Current() {
    assert(g_current && "no runtime");
    return *g_current;
}

bool Runtime::Exists() { return g_current != nullptr; }

// The frame, in order:
//  1. time advances; the host's input events become this frame's polled state, and systems
//     (the UI event system) deliver them;
//  2. fixed physics steps from the accumulator, each: physics-step calls, then every simulating
//     scene's world steps and reports its contacts and triggers;
//  3. first-frame calls of new behaviours, then every-frame calls;
//  4. due routines; 5. tweens and delayed calls; 6. late systems; 7. end-of-frame routines;
//  8. destruction last, so nothing above ever sees an object vanish under it mid-walk;
//  9. the save store hands this frame's commits to its writer.
// Rendering is the host's, after Frame returns.
void Runtime::Frame(float unscaledDelta) {
    _unscaledDelta = unscaledDelta;
    _delta = unscaledDelta * _timeScale;
    _time += _delta;
    _realTime += unscaledDelta;
    ++_frame;

    _input.BeginFrame();
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnInput();
    PhysicsSteps();
    FrameCalls();
    _routines->StepFrame(_time, _realTime, _frame);
    _tweens->Step(_delta, _unscaledDelta);
    for (size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnLateFrame();
    _routines->StepEndOfFrame();
    EndOfFrameDestruction();
    if (_store) _store->FlushFrame();
}

void Runtime::Run(int frames, float delta) {
    for (int i = 0; i < frames; ++i) Frame(delta);
}

void Runtime::RunSeconds(float seconds, float delta) {
    Run(static_cast<int>(std::lround(seconds / delta)), delta);
}

void Runtime::PhysicsSteps() {
    _accumulator += _delta;
    int maxSteps = std::max(1, static_cast<int>(std::ceil(kMaxPhysicsCatchUp / _fixedDelta)));
    int steps = 0;
    // A small tolerance keeps 0.02 s frames from skipping a step to rounding.
    while (_accumulator + 1e-7 >= _fixedDelta && steps < maxSteps) {
        size_t n = _stepping.Size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = _stepping.At(i);
            if (b && b->Internal_Created() && b->IsActiveAndEnabled()) b->OnPhysicsStep();
        }
        for (size_t i = 0; i < _scenes.size(); ++i) {
            Scene& s = *_scenes[i];
            if (s.AutoSimulate() && _autoSimulation) s.StepExtensions(_fixedDelta);
        }
        if (_persistent->AutoSimulate() && _autoSimulation) _persistent->StepExtensions(_fixedDelta);
        _accumulator -= _fixedDelta;
        ++steps;
    }
    if (steps == maxSteps && _accumulator > _fixedDelta) _accumulator = 0;
}

// Behaviours that join during these calls wait for the next frame.
void Runtime::FrameCalls() {
    size_t n = _starting.Size(), m = _framing.Size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = _starting.At(i);
        if (b && b->Internal_Created() && b->IsActiveAndEnabled()) {
            b->Internal_MarkStarted();
            _starting.Remove(*b);
            b->OnFirstFrame();
        }
    }
    for (size_t i = 0; i < m; ++i) {
        Behaviour* b = _framing.At(i);
        if (b && b->Internal_Started() && b->IsActiveAndEnabled()) b->OnFrame();
    }
}

void Runtime::EndOfFrameDestruction() {
    // Due requests first, in the order they were made, taken out in one pass; destroying one may
    // queue more, which wait for the next frame.
    std::vector<PendingDestroy> due;
    size_t kept = 0;
    for (size_t i = 0; i < _pendingDestroy.size(); ++i) {
        if (_pendingDestroy[i].due <= _time + 1e-9) due.push_back(std::move(_pendingDestroy[i]));
        else _pendingDestroy[kept++] = std::move(_pendingDestroy[i]);
    }
    _pendingDestroy.resize(kept);
    // Every due object gets its destruction calls, then each parent lets go of all its destroyed
    // children at once: one pass over a parent's children, however many of them go this frame.
    std::vector<SceneObject*> parents;
    std::vector<Scene*> scenes;
    for (auto& d : due) {
        SceneObject* o = d.object.Get();
        if (!o || o->Internal_Destroying()) continue;
        o->Internal_BeginDestroy();
        if (SceneObject* parent = o->Parent()) parents.push_back(parent);
        else if (o->GetScene()) scenes.push_back(o->GetScene());
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (SceneObject* p : parents)
        if (!p->Internal_Destroying()) p->Internal_ReleaseDestroyedChildren(_graveyard);
    std::sort(scenes.begin(), scenes.end());
    scenes.erase(std::unique(scenes.begin(), scenes.end()), scenes.end());
    for (Scene* s : scenes) s->Internal_ReleaseDestroyedRoots(_graveyard);
    _graveyard.clear();
    _retiredScenes.clear();
    CompactRegistry();
}

void Runtime::DestroyAtEndOfFrame(SceneObject& object, double delaySeconds) {
    _pendingDestroy.push_back({Ref<SceneObject>(&object), _time + std::max(0.0, delaySeconds)});
}

void Runtime::DestroyNow(SceneObject& object) {
    if (object.Internal_Destroying()) return;
    object.Internal_BeginDestroy();
    if (std::unique_ptr<SceneObject> owned = object.Internal_Detach()) _graveyard.push_back(std::move(owned));
}

void Runtime::Internal_Bury(std::unique_ptr<SceneObject> object) { _graveyard.push_back(std::move(object)); }

void Runtime::Internal_Register(Behaviour& b) {
    if (b.Internal_Registered() || b.Internal_Destroyed()) return;
    b.Internal_SetRegistered(true);
    _starting.Add(b);
    _framing.Add(b);
    _stepping.Add(b);
}

void Runtime::Internal_Unregister(Behaviour& b) {
    _starting.Remove(b);
    _framing.Remove(b);
    _stepping.Remove(b);
    b.Internal_SetRegistered(false);
}

void Runtime::Internal_LeaveRoll(Behaviour& b, Behaviour::Roll roll) {
    if (roll == Behaviour::Roll::Start) _starting.Remove(b);
    else if (roll == Behaviour::Roll::Frame) _framing.Remove(b);
    else _stepping.Remove(b);
}

void Runtime::CompactRegistry() {
    _starting.Compact();
    _framing.Compact();
    _stepping.Compact();
}

Scene* Runtime::FindScene(const std::string& name) const {
    for (auto& s : _scenes)
        if (s->Name() == name) return s.get();
    if (_persistent->Name() == name) return _persistent.get();
    return nullptr;
}

Scene& Runtime::CreateScene(const std::string& name) {
    _scenes.push_back(std::make_unique<Scene>(name));
    return *_scenes.back();
}

void Runtime::KeepAcrossSceneChanges(SceneObject& root) { _persistent->MoveHere(root); }

Scene& Runtime::ReloadMainScene(const std::string& name) {
    _retiredScenes.push_back(std::move(_scenes.front()));
    _scenes.front() = std::make_unique<Scene>(name);
    // The old scene's objects go now; their memory waits for the end of the frame.
    Scene& old = *_retiredScenes.back();
    while (!old.Roots().empty()) DestroyNow(*old.Roots().front());
    return *_scenes.front();
}

void Runtime::SetSaveStore(std::unique_ptr<SaveStore> store) {
    if (_store) _store->WaitIdle();
    _store = std::move(store);
}

void Runtime::AddSystem(std::unique_ptr<RuntimeSystem> system) { _systems.push_back(std::move(system)); }

}  // namespace platform
