// Record names come from data files (shooter names): whatever the bytes, a name the store
// accepts names a file directly inside its folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFolder folder("names");
    static platform::SaveStore store(folder.path);
    static const bool quiet = (platform::Log::SetSink([](const platform::Log::Line&) {}), true);
    (void)quiet;
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (platform::SaveStore::ValidName(name)) {
        const std::filesystem::path file = (folder.path / (name + ".json")).lexically_normal();
        if (file.parent_path() != folder.path.lexically_normal() || file.filename() != name + ".json") std::abort();
    }
    store.OpenRead(name);
    store.Exists(name);
    return 0;
}
