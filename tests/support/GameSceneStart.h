#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/SceneLoader.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/EventSystem.h"

namespace testsupport {

// Sets `runtime` up as the hosts set it up for the game on the phone-sized 540 x 960 screen (the
// event system, a save store on `saves`) and loads the shipped game scene. Null, with `error`
// saying why, when the scene does not load.
inline platform::SceneObject* StartGameScene(platform::Runtime& runtime, const std::filesystem::path& saves,
                                             std::string& error) {
    runtime.Inputs().SetScreenSize(540, 960);
    runtime.AddSystem(std::make_unique<platform::EventSystem>());
    runtime.SetSaveStore(std::make_unique<platform::SaveStore>(saves));
    return app::SceneLoader::Load("scenes/Game", error);
}

}  // namespace testsupport
