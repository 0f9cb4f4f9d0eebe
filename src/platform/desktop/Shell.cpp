/*
 * Reports no page and reads the calling thread's CPU clock.
 */
#include "platform/core/Shell.h"

#include <ctime>

namespace platform {

Shell::Page* Shell::CurrentPage() { return nullptr; }

double Shell::ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // 2 s and 500000 ns give 2000.5.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace platform
