#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/save/RecordFolder.h"

namespace platform {

class SaveStore;

// Builds a record's new content; starts from the record's current keys.
class SaveWriter {
public:
    SaveWriter& Write(const std::string& key, int value);
    // A 64-bit integer, for values that outgrow 32 bits (a wall-clock time in seconds).
    SaveWriter& Write(const std::string& key, std::int64_t value);
    SaveWriter& Write(const std::string& key, float value);
    SaveWriter& Write(const std::string& key, bool value);
    SaveWriter& Write(const std::string& key, Vec3 value);
    // Replaces the record with this content. Readers see it at once; the file follows within a frame.
    void Commit();

private:
    friend class SaveStore;
    SaveWriter(SaveStore* store, std::string root, nlohmann::ordered_json content);
    SaveStore* _store;
    std::string _root;
    nlohmann::ordered_json _content;
};

// Reads one record's keys. Try-reads report a missing or mistyped key; reads log an error for
// one and give the type's zero value. An integer beyond the 32-bit range is refused like a
// mistyped one, never wrapped.
class SaveReader {
public:
    // What a checked read found.
    enum class Status { Ok, Missing, WrongType, OutOfRange };
    // An integer key that must lie in [min, max]; `out` is set only when the status is Ok.
    Status TryReadInRange(const std::string& key, int& out, std::int64_t min, std::int64_t max) const;
    Status TryReadInRange(const std::string& key, std::int64_t& out, std::int64_t min, std::int64_t max) const;
    // A finite number in [min, max]; `out` is set only when the status is Ok.
    Status TryReadInRange(const std::string& key, float& out, double min, double max) const;
    // The key's value as the record holds it ("3000000000", "\"2\""), for messages; "" when missing.
    std::string Raw(const std::string& key) const;
    const std::string& Root() const { return _root; }

    bool TryRead(const std::string& key, int& out) const;
    bool TryRead(const std::string& key, float& out) const;
    bool TryRead(const std::string& key, bool& out) const;
    bool TryRead(const std::string& key, Vec3& out) const;
    int ReadInt(const std::string& key) const;
    float ReadFloat(const std::string& key) const;
    bool ReadBool(const std::string& key) const;
    Vec3 ReadVec3(const std::string& key) const;
    bool Has(const std::string& key) const { return _content.contains(key); }
    const nlohmann::ordered_json& Content() const { return _content; }

private:
    friend class SaveStore;
    SaveReader(std::string root, nlohmann::ordered_json content) : _root(std::move(root)), _content(std::move(content)) {}
    void Missing(const std::string& key, const char* type) const;
    std::string _root;
    nlohmann::ordered_json _content;
};

// Named records, one compact JSON file each (<root>.json) in one folder (a RecordFolder).
// - One process at a time: the store claims the folder when it is made. A store that could not
//   claim it (Claimed() false) keeps commits in memory and never touches the files.
// - A commit reaches the file in one step that a crash cannot tear; the writer thread waits for
//   the disk, the frame thread never does.
// - Commits are coalesced: FlushFrame (end of frame) hands the frame's records to the writer
//   (in builds without worker threads, see Threads.h, it writes them itself),
//   and a record still waiting there from earlier frames is replaced by the newer content, so
//   the queue holds at most one entry per record however slow the disk. Reads see committed
//   content at once; a delete cancels a pending write; the destructor and WaitIdle write
//   everything pending.
// - A record that is empty, larger than kMaxRecordBytes, nested deeper than kMaxRecordDepth or
//   not a JSON object is logged once, moved aside to "<root>.json.damaged[-N]" and treated as
//   missing. One that cannot be opened (permissions, not a file) is logged with the system's
//   reason and left alone: commits to it stay in memory. Names with a path separator, "..", or
//   control characters are refused.
// - A failing folder logs the first failure of each kind with the system's reason, stays quiet
//   while it persists, keeps the failed records in memory, retries them every kRetrySeconds
//   whatever else is queued, and logs one line when every record has been written again. Play
//   goes on throughout. A folder that vanished and was made again gets every known record anew.
class SaveStore {
public:
    static constexpr std::size_t kMaxRecordBytes = 16 * 1024;
    static constexpr int kMaxRecordDepth = 4;
    static constexpr double kRetrySeconds = 1.0;

    // Records in a folder of the local file system, created when missing.
    explicit SaveStore(std::filesystem::path folder);
    // Records in another kind of folder (a browser's storage).
    SaveStore(std::filesystem::path name, std::unique_ptr<RecordFolder> files);
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    const std::filesystem::path& Folder() const { return _folder; }
    // False when another process holds the folder; ClaimError() then says so.
    bool Claimed() const { return _claimed; }
    const std::string& ClaimError() const { return _claimError; }
    // Whether the folder can take a record file now; `why` says what stops it.
    bool CanHoldRecords(std::string& why);

    // Never fails: a refused name gives a writer whose commit does nothing.
    SaveWriter OpenWrite(const std::string& root);
    // Nothing when the record is missing, empty, damaged or its name is refused.
    std::optional<SaveReader> OpenRead(const std::string& root);
    bool Exists(const std::string& root);
    void Delete(const std::string& root);
    // Moves a record's file aside as "<root>.json.damaged[-N]", logging `why`, and forgets its
    // content, so the record reads as missing; nothing is deleted. A commit of it not yet handed
    // over is dropped; one handed over lands first and is moved aside. The writer does the move,
    // in order with the record's writes: the frame thread does not wait for it.
    void SetAside(const std::string& root, const std::string& why);
    // Whether this store has set the record aside (damaged, or by SetAside) since it was opened.
    bool WasSetAside(const std::string& root) const;

    void FlushFrame();
    // Blocks until every handed-over write has reached the disk (or failed).
    void WaitIdle();
    // Records handed over and not yet written, and failed ones waiting for a retry.
    std::size_t PendingCount();
    // How many times the store has finished changing a record's file (written, removed or set
    // aside, or tried and failed part way): a copy of the folder elsewhere (a browser's storage)
    // is due only when this has moved.
    std::uint64_t FileChanges() const { return _fileChanges.load(std::memory_order_acquire); }
    // At the end of a run: writes everything pending, tries the failed records once more, and
    // names those that still could not be written (their latest content is lost at exit).
    std::vector<std::string> Unwritten();

    static bool ValidName(const std::string& root);
    // The folder SDL names for this user's data of the game, with our fixed sub-folder.
    static std::filesystem::path DefaultFolder();

private:
    friend class SaveWriter;
    void Commit(const std::string& root, nlohmann::ordered_json content);
    const nlohmann::ordered_json* Load(const std::string& root);
    std::optional<nlohmann::ordered_json> ReadRecord(const std::string& root);
    void WriterLoop();
    // Hands every failed record back to the queue; under _mutex.
    void QueueRetries();
    // Without a writer thread: writes the failed and the frame's records on the frame thread.
    void WriteDue();
    // Bookkeeping after one write; under _mutex. Logs the recovery once every failed record is on disk.
    void Written(const std::string& root, bool ok);
    void MoveAside(const std::string& root, const std::string& why);
    // One write or removal on the writer thread, with the failure log kept there.
    // One change to a record's file; a record's changes happen in order.
    struct Step {
        enum class Kind { Write, Remove, SetAside } kind;
        std::string text;  // the record's text, or why it is set aside
    };
    using Op = std::vector<Step>;
    // Adds `newer` after `into`: a write or removal replaces those after the last set-aside.
    static void Merge(Op& into, Op newer);
    // Queues `op` after what is pending or waiting for a retry of the record; under _mutex.
    void Enqueue(const std::string& root, Op op);
    // Performs the steps of `op` in order, removing each one done; `ok` is false when one failed
    // (the failure log is kept here), and `op` then holds what is left.
    void Apply(const std::string& root, Op& op, bool& ok);
    static std::string FileOf(const std::string& root) { return root + ".json"; }

    std::filesystem::path _folder;
    std::unique_ptr<RecordFolder> _files;
    bool _claimed = false;
    std::string _claimError;
    // Known content of every record touched this session; nullopt = known missing.
    std::map<std::string, std::optional<nlohmann::ordered_json>> _cache;
    std::set<std::string> _dirty;
    std::set<std::string> _setAside;
    // Records whose file could not be opened: never replaced this session.
    std::set<std::string> _leftAlone;

    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::map<std::string, Op> _pending;  // one entry per record, in _order
    std::deque<std::string> _order;
    std::map<std::string, Op> _retry;    // failed, waiting for the next attempt
    bool _busy = false;
    bool _stop = false;
    // Guarded by _mutex: the kinds of failure logged since writing last worked, the records whose
    // latest content has not reached the disk because a write of it failed, and the records that
    // Unwritten() named.
    std::set<RecordFolder::Fault> _faultsLogged;
    std::set<std::string> _failed;
    // Set by the writer when the folder was made again: the frame hands every known record over.
    std::atomic<bool> _rewriteAll{false};
    std::atomic<std::uint64_t> _fileChanges{0};
    std::vector<std::string> _lostReported;
    std::thread _writer;
};

}  // namespace platform
