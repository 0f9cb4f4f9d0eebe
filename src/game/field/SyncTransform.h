#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

// Makes its object follow `target` every physics step: world position, world rotation and the
// target's local scale. The trajectory preview points the parts of its wall copy at the parts
// of the real wall, so moving parts are followed instead of simulated twice.
class SyncTransform : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnPhysicsStep() override { Sync(); }
    // Follows the target now (the preview calls it before a forecast).
    void Sync();

    platform::Ref<platform::SceneObject> target;
};
