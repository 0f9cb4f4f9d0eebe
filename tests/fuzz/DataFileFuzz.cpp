// The data readers on any bytes, through the same calls the game makes: an object template
// (scenes and levels are templates), the tuning record and the cursor setting. Which one reads
// the input is set at build time (CASHFALL_FUZZ_READER). The shipped assets stay reachable, so
// references to their templates resolve.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "game/economy/PlayerData.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/resources/Resources.h"
#include "platform/resources/TemplateReader.h"
#include "touch_cursor/SettingData.h"

namespace {

const FuzzFolder& Root() {
    static FuzzFolder root = [] {
        FuzzFolder f("data-" CASHFALL_FUZZ_READER);
        for (const auto& e : std::filesystem::directory_iterator(CASHFALL_ASSET_DIR))
            std::filesystem::create_symlink(e.path(), f.path / e.path().filename());
        std::filesystem::remove(f.path / "PlayerData.json");
        std::filesystem::remove(f.path / "CursorSetting.json");
        std::filesystem::create_directories(f.path / "fuzz");
        platform::Resources::SetRoot(f.path);
        platform::Log::SetSink([](const platform::Log::Line&) {});
        return f;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzFolder& root = Root();
    static platform::Runtime runtime;  // layer names and templates belong to a run
    const std::string reader = CASHFALL_FUZZ_READER;
    std::string error;
    if (reader == "template") {
        root.Write("fuzz/Input.json", data, size);
        if (auto json = platform::Resources::LoadJson("fuzz/Input", &error)) {
            auto tree = platform::TemplateReader::Read(*json, "fuzz/Input.json", error);
            if (!tree && error.empty()) std::abort();
        }
    } else if (reader == "tuning") {
        root.Write("PlayerData.json", data, size);
        auto record = PlayerData::Load("PlayerData", error);
        if (!record && error.empty()) std::abort();
    } else {
        root.Write("CursorSetting.json", data, size);
        Cinema::SettingData::Load("CursorSetting");
    }
    return 0;
}
