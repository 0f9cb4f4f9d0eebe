// Input scripts are files from the command line: any text parses or is refused with a line
// number, and every event parsed plays and formats into a line that parses again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = app::InputScript::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
    if (!script) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& e : script->Entries()) {
        std::string again;
        if (!app::InputScript::Parse(app::InputScript::Format(e.time, e.event), "line", again)) std::abort();
    }
    platform::InputState input;
    input.SetScreenSize(540, 960);
    script->PushDue(1e9, input);
    input.BeginFrame();
    return 0;
}
