/*
 * Moves a behaviour through creation, enabling, disabling and destruction. Creation happens once,
 * while enabling and disabling alternate; their flags change before the hook runs, so a hook that
 * comes back to the same step finds it done.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/RoutineRunner.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace platform {

KindMask Internal_NextKindBit() {
    static int next = 0;
    // The test keeps the shift below 64, beyond which it would be undefined; 0 tells Internal_Is
    // to use dynamic_cast each time.
    return next < 64 ? KindMask{1} << next++ : 0;
}

Behaviour::~Behaviour() {
    MarkDead();
    if (_registered && Runtime::Exists()) Runtime::Current().Internal_Unregister(*this);
}

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled || _destroyed) return;
    _enabled = enabled;
    // Without an active object only the flag changes and no hook runs.
    if (!_object || !_object->ActiveInHierarchy()) return;
    if (enabled) {
        if (!_created) Internal_Create();
        Internal_Activate();
    } else {
        Internal_Deactivate();
    }
}

bool Behaviour::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _object && _object->ActiveInHierarchy();
}

void Behaviour::Internal_Create() {
    if (_created || _destroyed) return;
    _created = true;
    OnCreate();
}

void Behaviour::Internal_Activate() {
    if (_enableCalled || _destroyed) return;
    _enableCalled = true;
    OnEnable();
}

void Behaviour::Internal_Deactivate() {
    if (!_enableCalled) return;
    _enableCalled = false;
    OnDisable();
}

void Behaviour::Internal_Destroy() {
    if (_destroyed) return;
    Internal_Deactivate();
    // Comes after OnDisable, and only if OnCreate was called.
    if (_created) OnDestroy();
    _destroyed = true;
    MarkDead();
    if (_registered && Runtime::Exists()) Runtime::Current().Internal_Unregister(*this);
}

// An override that calls this base version also takes its behaviour off the pass.
void Behaviour::OnFrame() { LeaveRoll(Roll::Frame); }

void Behaviour::OnPhysicsStep() { LeaveRoll(Roll::Physics); }

void Behaviour::LeaveRoll(Roll r) {
    // Index -1 marks a pass the behaviour is not on.
    if (Internal_RollIndex(r) != static_cast<size_t>(-1) && Runtime::Exists()) Runtime::Current().Internal_LeaveRoll(*this, r);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return Runtime::Current().Routines().Start(std::move(routine), Token());
}

void Behaviour::StopAllRoutines() { Runtime::Current().Routines().StopOwnedBy(Token()); }

}  // namespace platform
