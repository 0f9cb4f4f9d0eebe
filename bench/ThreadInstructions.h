#pragma once
// User-space instructions retired by the calling thread, from the kernel's performance counters:
// a cost figure that a busy shared machine does not blur the way it blurs time.
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

class ThreadInstructions {
public:
    ThreadInstructions() {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof(attr);
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        _fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~ThreadInstructions() {
        if (_fd >= 0) close(_fd);
    }
    ThreadInstructions(const ThreadInstructions&) = delete;
    ThreadInstructions& operator=(const ThreadInstructions&) = delete;

    // False where the machine gives no counter (a virtual machine without one, a locked-down kernel).
    bool Available() const { return _fd >= 0; }
    // Instructions so far; 0 when not available.
    uint64_t Read() const {
        uint64_t n = 0;
        if (_fd < 0 || read(_fd, &n, sizeof(n)) != static_cast<ssize_t>(sizeof(n))) return 0;
        return n;
    }

private:
    int _fd = -1;
};
