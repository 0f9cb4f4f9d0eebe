#pragma once
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/save/RecordFolder.h"

namespace platform {

// Record files in a folder of a POSIX file system.
// - The claim is an advisory lock (flock) on the folder itself, so it adds no file and goes
//   with the process however it ends.
// - A write goes to a new temporary file of a unique name, created exclusively and never
//   through a link, is synced, renamed over the record, and the folder is synced after.
// - Records are read without following links.
// - A folder that vanishes while claimed (removed, or removed and made again) is made again and
//   claimed anew at the next write; when another process has claimed the new one first, writes
//   fail with Fault::Taken and never reach it.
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
    Status Probe() override;
    bool TakeRenewed() override { return _renewed.exchange(false); }

    // The fault that an errno value stands for.
    static Fault FaultOf(int error);

private:
    void RemoveLeftoverTemporaries();
    // Locks the folder now at the path; false with `error` set when that fails.
    bool Lock(std::string& error, bool& inUse);
    // Before a change: the path still names the folder this process claimed, or is made so.
    Status HoldFolder();
    // The browser build's write: the record's file rewritten where it stands, through a
    // descriptor kept open for it.
    Status WriteInPlace(const std::string& file, const std::string& text);
    // Closes the descriptor kept for `file`, if any.
    void CloseRecord(const std::string& file);

    std::filesystem::path _folder;
    std::mutex _lockMutex;  // writes on the writer thread, set-asides on the frame thread
    int _lock = -1;
    std::atomic<bool> _renewed{false};
    std::atomic<unsigned> _nextTemporary{0};
    std::map<std::string, int> _openRecords;  // the browser build's: file name -> descriptor
};

}  // namespace platform
