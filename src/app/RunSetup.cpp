/*
 * Assembles a run in its constructor: random seed, runtime, audio output, screen size and systems.
 * The host then claims a save folder and, if the sound device was held back, opens it through the
 * same object.
 */
#include "app/RunSetup.h"

#include "app/BalanceRecorder.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/audio/WaitingOutput.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/resources/Resources.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/EventSystem.h"

namespace app {

RunSetup::RunSetup(const Settings& settings) : _screen(settings.screen) {
    platform::Random::Seed(settings.seed);
    _runtime = std::make_unique<platform::Runtime>();
    platform::Runtime& rt = *_runtime;
    // The runtime keeps the silent output and drops it when it ends.
    if (settings.silentAudio && (_silentAudio = platform::OpenAlOutput::OpenLoopback(44100, 2)))
        platform::AudioOutput::Use(_silentAudio);
    else if (settings.soundDeviceLater)
        platform::AudioOutput::Use(_laterAudio = std::make_shared<platform::WaitingOutput>(
                                       []() -> platform::AudioOutput& { return platform::OpenAlOutput::Default(); }));
    rt.Inputs().SetScreenSize(_screen.width, _screen.height);
    rt.AddSystem(std::make_unique<platform::EventSystem>());
    if (settings.recorder != Recorder::None)
        rt.AddSystem(std::make_unique<BalanceRecorder>(rt, settings.recorder == Recorder::Rows));
}

// Defined here because the header only forward-declares Runtime, and unique_ptr needs the complete
// type to delete it.
RunSetup::~RunSetup() = default;

bool RunSetup::ClaimSaves(const std::filesystem::path& folder, std::string& why) {
    auto store = std::make_unique<platform::SaveStore>(folder);
    // The store is handed to the runtime only once it holds the folder; a refused one is destroyed
    // on return.
    if (!store->Claimed()) {
        why = store->ClaimError();
        return false;
    }
    _runtime->SetSaveStore(std::move(store));
    return true;
}

void RunSetup::OpenSoundDevice() {
    if (_laterAudio) _laterAudio->Open();
}

std::vector<std::string> RunSetup::TakeRequiredFailures() { return platform::Resources::TakeRequiredFailures(); }

}  // namespace app
