#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/BehaviourRoll.h"
#include "platform/core/Scene.h"
#include "platform/input/InputState.h"

namespace platform {

class TweenManager;
class RoutineRunner;
class SaveStore;

// Service stepped once per frame beside the scenes (UI events, audio device, ad sandbox).
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    // After input is read, before the physics steps: deliver input events.
    virtual void OnInput() {}
    // After tweens and routines, before destruction.
    virtual void OnLateFrame() {}
};

// State of one run that belongs to no scene (the physics settings, layer names, the event
// registry, the pointer picker, the run's worlds): each kind is one object, made on first use and
// gone with its runtime, so nothing a run changes reaches the next one.
class RuntimeSettings {
public:
    virtual ~RuntimeSettings() = default;
};

// The frame loop and everything it owns: scenes, time, input, routines, tweens, deferred
// destruction, the save store and the run's settings. One runtime exists at a time
// (Runtime::Current()).
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool Exists();

    // One frame of `unscaledDelta` real seconds, in the fixed order written in Frame().
    void Frame(float unscaledDelta);
    // Frames of a fixed length, for tests and the headless host.
    void Run(int frames, float delta = 1.0f / 60.0f);
    void RunSeconds(float seconds, float delta = 1.0f / 60.0f);

    Scene& MainScene() { return *_scenes.front(); }
    // Scenes beside the main one: found by name, created on demand.
    Scene* FindScene(const std::string& name) const;
    Scene& CreateScene(const std::string& name);
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return _scenes; }
    // Objects kept across scene changes live in this scene.
    Scene& PersistentScene() { return *_persistent; }
    void KeepAcrossSceneChanges(SceneObject& root);
    // Replaces the main scene with a new empty one of that name (the old one is destroyed).
    Scene& ReloadMainScene(const std::string& name);

    // Time, in seconds.
    float DeltaTime() const { return _delta; }
    float UnscaledDeltaTime() const { return _unscaledDelta; }
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float s) { _timeScale = s < 0 ? 0 : s; }
    float FixedDeltaTime() const { return _fixedDelta; }
    void SetFixedDeltaTime(float dt) { _fixedDelta = dt; }
    double Time() const { return _time; }
    double RealTime() const { return _realTime; }
    long FrameCount() const { return _frame; }
    // Whether the main physics world steps by itself (the preview switches it off while forecasting).
    bool AutoSimulation() const { return _autoSimulation; }
    void SetAutoSimulation(bool on) { _autoSimulation = on; }

    InputState& Inputs() { return _input; }
    TweenManager& Tweens() { return *_tweens; }
    RoutineRunner& Routines() { return *_routines; }

    // The save store is optional: a test that needs one sets a folder.
    void SetSaveStore(std::unique_ptr<SaveStore> store);
    SaveStore* Store() { return _store.get(); }

    void AddSystem(std::unique_ptr<RuntimeSystem> system);
    template <class T>
    T* FindSystem() const {
        for (auto& s : _systems)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // The run's settings object of type T (a RuntimeSettings with a default constructor).
    template <class T>
    T& Settings() {
        static const size_t slot = Internal_NewSettingsSlot();
        if (slot >= _settings.size()) _settings.resize(slot + 1);
        if (!_settings[slot]) _settings[slot] = std::make_unique<T>();
        return static_cast<T&>(*_settings[slot]);
    }

    // Rises whenever an object changes scene, so that physics worlds look for moved objects only then.
    unsigned long SceneMoves() const { return _sceneMoves; }
    void Internal_NoteSceneMove() { ++_sceneMoves; }

    // Destruction requests (see Lifecycle.h).
    void DestroyAtEndOfFrame(SceneObject& object, double delaySeconds);
    void DestroyNow(SceneObject& object);

    // Behaviours of all scenes are registered here for the frame calls, in creation order.
    void Internal_Register(Behaviour& b);
    void Internal_Unregister(Behaviour& b);
    // Takes a behaviour off one frame pass: started, or its class lacks the hook.
    void Internal_LeaveRoll(Behaviour& b, Behaviour::Roll roll);
    // Keeps an object's memory until the end of the frame after it was torn down.
    void Internal_Bury(std::unique_ptr<SceneObject> object);

private:
    static size_t Internal_NewSettingsSlot();
    void PhysicsSteps();
    void FrameCalls();
    void EndOfFrameDestruction();
    void CompactRegistry();

    std::vector<std::unique_ptr<Scene>> _scenes;
    std::unique_ptr<Scene> _persistent;
    std::vector<std::unique_ptr<Scene>> _retiredScenes;
    BehaviourRoll _starting{Behaviour::Roll::Start};
    BehaviourRoll _framing{Behaviour::Roll::Frame};
    BehaviourRoll _stepping{Behaviour::Roll::Physics};
    std::vector<std::unique_ptr<SceneObject>> _graveyard;
    struct PendingDestroy {
        Ref<SceneObject> object;
        double due;
    };
    std::vector<PendingDestroy> _pendingDestroy;
    std::vector<std::unique_ptr<RuntimeSystem>> _systems;
    InputState _input;
    std::unique_ptr<TweenManager> _tweens;
    std::unique_ptr<RoutineRunner> _routines;
    std::unique_ptr<SaveStore> _store;
    // Indexed by a slot number per settings type; destroyed after everything else.
    std::vector<std::unique_ptr<RuntimeSettings>> _settings;
    unsigned long _sceneMoves = 0;

    float _delta = 0, _unscaledDelta = 0, _timeScale = 1, _fixedDelta = 0.02f;
    double _time = 0, _realTime = 0, _accumulator = 0;
    long _frame = 0;
    bool _autoSimulation = true;
};

}  // namespace platform
