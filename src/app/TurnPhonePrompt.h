#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
}

namespace app {

// A phone held sideways shows the field as a small strip with wide sides: `_overlay` asks the
// player to turn it upright, and play stands still until they do. Only a handheld device is
// asked; a wide desktop window just shows more background at the sides. Editor field: _overlay.
class TurnPhonePrompt : public platform::Behaviour {
public:
    void Fields(platform::FieldVisitor& f) override;
    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override;

    // Handheld and wider than tall.
    static bool Sideways();

private:
    platform::Ref<platform::SceneObject> _overlay;
};

}  // namespace app
