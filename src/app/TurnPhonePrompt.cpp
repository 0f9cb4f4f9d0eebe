#include "app/TurnPhonePrompt.h"

#include "app/PlayPause.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/FieldVisitor.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Device.h"
#include "platform/input/Input.h"

namespace app {

namespace {
const bool kRegistered = platform::BehaviourRegistry::Add<TurnPhonePrompt>("TurnPhonePrompt");
}

void TurnPhonePrompt::Fields(platform::FieldVisitor& f) { f("_overlay", _overlay); }

bool TurnPhonePrompt::Sideways() {
    // The screen's shape first: asking the device is a call into the page, which an upright phone
    // need not pay for every frame.
    return platform::Input::ScreenWidth() > platform::Input::ScreenHeight() && platform::Device::Handheld();
}

void TurnPhonePrompt::OnCreate() { OnFrame(); }

void TurnPhonePrompt::OnFrame() {
    const bool sideways = Sideways();
    if (platform::SceneObject* overlay = _overlay.Get()) overlay->SetActive(sideways);
    PlayPause::Hold(PlayPause::kTurnPhone, sideways);
}

void TurnPhonePrompt::OnDisable() { PlayPause::Hold(PlayPause::kTurnPhone, false); }

}  // namespace app
