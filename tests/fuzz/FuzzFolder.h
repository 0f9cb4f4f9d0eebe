#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// A scratch folder for one fuzzing process, in memory where the machine has a tmpfs, removed
// when the process ends normally.
class FuzzFolder {
public:
    explicit FuzzFolder(const std::string& tag) {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        path = base / ("cashfall-fuzz-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void Write(const std::string& name, const uint8_t* data, size_t size) const {
        std::ofstream(path / name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                            static_cast<std::streamsize>(size));
    }
    std::filesystem::path path;
};
