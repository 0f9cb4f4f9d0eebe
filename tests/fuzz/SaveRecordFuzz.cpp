// The save store's read path on any bytes in a record file: the record is read, its keys are
// read as every type, and a record that cannot be used is set aside, never crashed on.
#include <cstdint>
#include <string>

#include "FuzzFolder.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFolder folder("save");
    static const bool quiet = (platform::Log::SetSink([](const platform::Log::Line&) {}), true);
    (void)quiet;
    std::filesystem::remove_all(folder.path);
    std::filesystem::create_directories(folder.path);
    folder.Write("Manager.json", data, size);
    platform::SaveStore store(folder.path);
    if (auto r = store.OpenRead("Manager")) {
        for (auto it = r->Content().begin(); it != r->Content().end(); ++it) {
            int i = 0;
            float f = 0;
            bool b = false;
            platform::Vec3 v;
            r->TryRead(it.key(), i);
            r->TryRead(it.key(), f);
            r->TryRead(it.key(), b);
            r->TryRead(it.key(), v);
        }
        // A record read back is one the store can write and read again.
        store.OpenWrite("Manager").Write("Fuzz", 1).Commit();
        store.WaitIdle();
    }
    return 0;
}
