#pragma once
#include <atomic>
#include <filesystem>

#include "platform/save/RecordFolder.h"

namespace platform {

// Record files in a folder of a POSIX file system.
// - The claim is an advisory lock (flock) on the folder itself, so it adds no file and goes
//   with the process however it ends.
// - A write goes to a new temporary file of a unique name, created exclusively and never
//   through a link, is synced, renamed over the record, and the folder is synced after.
// - Records are read without following links.
class PosixRecordFolder final : public RecordFolder {
public:
    explicit PosixRecordFolder(std::filesystem::path folder);
    ~PosixRecordFolder() override;
    PosixRecordFolder(const PosixRecordFolder&) = delete;
    PosixRecordFolder& operator=(const PosixRecordFolder&) = delete;

    std::string Name() const override { return _folder.string(); }
    bool Claim(std::string& error) override;
    ReadResult Read(const std::string& file, std::size_t maxBytes) override;
    Status Write(const std::string& file, const std::string& text) override;
    Status Remove(const std::string& file) override;
    Status SetAside(const std::string& file, std::string& movedTo) override;

    // The fault that an errno value stands for.
    static Fault FaultOf(int error);

private:
    void RemoveLeftoverTemporaries();

    std::filesystem::path _folder;
    int _lock = -1;
    std::atomic<unsigned> _nextTemporary{0};
};

}  // namespace platform
