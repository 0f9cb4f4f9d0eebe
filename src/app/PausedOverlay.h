#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
}

namespace app {

// Shows `_overlay` ("Paused") while the window has lost the player's attention, so a game that
// stands still does not look frozen. Editor field: _overlay.
class PausedOverlay : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnFrame() override;

private:
    platform::Ref<platform::SceneObject> _overlay;
};

}  // namespace app
