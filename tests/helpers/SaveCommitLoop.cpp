// Commits save records in a loop until killed: the crash-safety test kills it at random moments.
// Each record holds a value, its negation and its triple, so a record mixed from two commits
// shows. Values rise from the highest one found at the start, and the store is remade now and
// then so a kill can also land while the folder is claimed and read.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_commit_loop FOLDER\n");
        return 2;
    }
    // Tells the test the program is running: the moments it kills at are counted from here, not
    // from the spawn, whose start-up (loading the libraries) takes longer the busier the machine.
    if (::write(STDOUT_FILENO, "s", 1) != 1) return 4;
    platform::Log::SetSink([](const platform::Log::Line& l) { std::fprintf(stderr, "%s\n", l.text.c_str()); });
    constexpr int kRecords = 4;
    for (int value = 0;;) {
        platform::SaveStore store(argv[1]);
        if (!store.Claimed()) return 3;
        for (int k = 0; k < kRecords; ++k)
            if (auto r = store.OpenRead("Record_" + std::to_string(k))) value = std::max(value, r->ReadInt("Value"));
        for (int frame = 0; frame < 200; ++frame) {
            ++value;
            for (int k = 0; k < kRecords; ++k)
                store.OpenWrite("Record_" + std::to_string(k)).Write("Value", value).Write("Twin", -value).Write(
                    "Triple", 3 * value).Commit();
            store.FlushFrame();
        }
    }
}
