#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class FieldVisitor;
class Collider;
struct Collision;
struct PointerEventData;

// Base of every behaviour. Each hook is a no-op, so a behaviour overrides only what it uses.
// Hooks run on the frame-loop thread; none may delete objects directly (use Destroy).
// Typed lookups: each behaviour class a lookup asks for gets one bit (the first 64 classes asked
// for; later ones fall back to dynamic_cast). A behaviour learns once whether it is of that class,
// so frame-by-frame lookups test a bit instead of walking the class hierarchy.
using KindMask = std::uint64_t;
KindMask Internal_NextKindBit();
template <class T>
KindMask KindBit() {
    static const KindMask bit = Internal_NextKindBit();
    return bit;
}

class Behaviour : public Tracked {
public:
    Behaviour() = default;
    ~Behaviour() override;

    SceneObject& Object() const { return *_object; }
    SceneObject* ObjectPtr() const { return _object; }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in its scene.
    bool IsActiveAndEnabled() const;

    // Editor data: one declaration serves loading from data files and copying templates.
    // Fields not declared here are run-time state and start from their defaults in every copy.
    virtual void Fields(FieldVisitor&) {}
    // Once a data file has built the template this behaviour is on, every field set: a non-empty
    // text refuses the whole file with it (the reader adds the file and the object path).
    virtual std::string CheckTemplate() const { return {}; }

    // Once, when the behaviour first becomes part of an active object (after its editor data is set).
    virtual void OnCreate() {}
    // Each time it becomes enabled and active in the scene, and the reverse.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, on the first frame on which it is active and enabled, before its first OnFrame.
    virtual void OnFirstFrame() {}
    // Every frame while active and enabled.
    virtual void OnFrame();
    // Every fixed physics step while active and enabled, before the world steps.
    virtual void OnPhysicsStep();
    // The object's body or collider started touching another collider (once per new pair).
    virtual void OnContactBegin(const Collision&) {}
    // A collider entered a trigger that belongs to this object, or this object's collider
    // entered a trigger: `other` is the other party.
    virtual void OnTriggerEntry(Collider& /*other*/) {}
    // Pointer on this object's collider: pressed on it, held (every frame), released anywhere.
    virtual void OnColliderPress(const PointerEventData&) {}
    virtual void OnColliderDrag(const PointerEventData&) {}
    virtual void OnColliderRelease(const PointerEventData&) {}
    // Once, just before the behaviour goes away.
    virtual void OnDestroy() {}

    // Starts a frame-stepped routine owned by this behaviour; its first step runs at once.
    // It stops when the behaviour's object is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

    // The runtime's frame passes: a new behaviour waits in Start until its first frame; Frame
    // and Physics hold those whose class has that hook. The base class's own hooks take the
    // behaviour off their pass the first time they run, so a class without them is not visited.
    enum class Roll : unsigned char { Start, Frame, Physics };
    static constexpr size_t kRolls = 3;

    // Internal lifecycle bookkeeping, driven by SceneObject and the runtime.
    void Internal_SetObject(SceneObject* o) { _object = o; }
    bool Internal_Created() const { return _created; }
    bool Internal_Started() const { return _started; }
    void Internal_MarkStarted() { _started = true; }
    bool Internal_Destroyed() const { return _destroyed; }
    bool Internal_EnableCalled() const { return _enableCalled; }
    void Internal_Create();
    void Internal_Activate();
    void Internal_Deactivate();
    void Internal_Destroy();
    void Internal_SetEnabledRaw(bool e) { _enabled = e; }
    bool Internal_Registered() const { return _registered; }
    void Internal_SetRegistered(bool registered) { _registered = registered; }
    size_t Internal_RollIndex(Roll r) const { return _rollIndex[static_cast<size_t>(r)]; }
    void Internal_SetRollIndex(Roll r, size_t i) { _rollIndex[static_cast<size_t>(r)] = i; }
    // Whether this behaviour is a T, answered by dynamic_cast once per class and then remembered.
    template <class T>
    bool Internal_Is() const {
        const KindMask bit = KindBit<T>();
        if (bit == 0) return dynamic_cast<const T*>(this) != nullptr;
        if (!(_kindsKnown & bit)) {
            _kindsKnown |= bit;
            if (dynamic_cast<const T*>(this)) _kinds |= bit;
        }
        return (_kinds & bit) != 0;
    }

private:
    void LeaveRoll(Roll r);

    SceneObject* _object = nullptr;
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _enableCalled = false;
    bool _destroyed = false;
    bool _registered = false;
    size_t _rollIndex[kRolls] = {static_cast<size_t>(-1), static_cast<size_t>(-1), static_cast<size_t>(-1)};
    mutable KindMask _kinds = 0, _kindsKnown = 0;
};

}  // namespace platform
