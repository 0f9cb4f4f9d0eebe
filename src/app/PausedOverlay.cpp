/*
 * Switches an overlay object on and off each frame, as the opposite of the input focus; without an
 * overlay set it does nothing.
 */
#include "app/PausedOverlay.h"

#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

namespace app {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<PausedOverlay>("PausedOverlay");
}

void PausedOverlay::Fields(platform::FieldVisitor& f) { f("_overlay", _overlay); }

// Sets the right state at creation instead of waiting for the first frame.
void PausedOverlay::OnCreate() { OnFrame(); }

void PausedOverlay::OnFrame() {
    if (platform::SceneObject* overlay = _overlay.Get()) overlay->SetActive(!platform::Input::Focused());
}

}  // namespace app
