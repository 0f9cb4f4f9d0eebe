/*
 * Keeps save records as JSON objects in memory and writes the changed ones behind the frame. A
 * record is read on first use and cached; a writer edits a copy that Commit puts back into the
 * cache and marks dirty. FlushFrame turns dirty records into ops, lists of write, remove and
 * set-aside steps, which the writer thread applies, or the frame itself in a build without
 * threads. The queue is shared with that thread under _mutex; the cache and the dirty set stay
 * with the calling thread. A failed op is kept, merged with newer changes and tried again.
 */
#include "platform/save/SaveStore.h"

#include <SDL.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Threads.h"
#include "platform/save/PosixRecordFolder.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// The shortest decimal that reads back as the same float, stored as the double of that text,
// so 0.729f is written as 0.729 and not 0.7289999723434448.
double ShortestFloat(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}

// A folder that cannot be made is only logged here: the folder object is returned all the same,
// and its Claim then fails, which the constructor reports.
std::unique_ptr<RecordFolder> LocalFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) Log::Error("cannot create save folder " + folder.string() + ": " + ec.message());
    return std::make_unique<PosixRecordFolder>(folder);
}

// These names decide where the saves live, so changing one makes the game look in a different
// folder and miss the existing records.
const char* kFolderOrg = "Cashfall";
const char* kFolderApp = "Cashfall";
const char* kSubFolder = "saves";

}  // namespace

// A null store marks a refused name: the writer still accepts values, but its Commit does nothing.
SaveWriter::SaveWriter(SaveStore* store, std::string root, ordered_json content)
    : _store(store), _root(std::move(root)), _content(std::move(content)) {}

// The JSON object keeps insertion order, so erasing first moves a rewritten key to the end:
// writing a to {a, b} leaves {b, a}. The other overloads do the same.
SaveWriter& SaveWriter::Write(const std::string& key, int value) {
    _content.erase(key);
    _content[key] = value;
    return *this;
}
SaveWriter& SaveWriter::Write(const std::string& key, std::int64_t value) {
    _content.erase(key);
    _content[key] = value;
    return *this;
}
SaveWriter& SaveWriter::Write(const std::string& key, float value) {
    _content.erase(key);
    _content[key] = ShortestFloat(value);
    return *this;
}
SaveWriter& SaveWriter::Write(const std::string& key, bool value) {
    _content.erase(key);
    _content[key] = value;
    return *this;
}
SaveWriter& SaveWriter::Write(const std::string& key, Vec3 v) {
    _content.erase(key);
    ordered_json o = ordered_json::object();
    o["x"] = ShortestFloat(v.x);
    o["y"] = ShortestFloat(v.y);
    o["z"] = ShortestFloat(v.z);
    _content[key] = std::move(o);
    return *this;
}
// The content is copied into the store, so this writer can go on and commit again; until then its
// values are invisible to readers.
void SaveWriter::Commit() {
    if (_store) _store->Commit(_root, _content);
}

void SaveReader::Missing(const std::string& key, const char* type) const {
    Log::Error("save record \"" + _root + "\" has no " + type + " value for key \"" + key + "\"");
}

// `out` changes only when the result is Ok, so a caller may put its default there first. A number
// written with a fraction, such as 3.0, is not an integer here and gives WrongType.
SaveReader::Status SaveReader::TryReadInRange(const std::string& key, std::int64_t& out, std::int64_t min,
                                              std::int64_t max) const {
    auto it = _content.find(key);
    if (it == _content.end()) return Status::Missing;
    if (!it->is_number_integer()) return Status::WrongType;
    // Read wide first: get<int>() would wrap 3000000000 to a negative number.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        return Status::OutOfRange;
    // The parser keeps non-negative integers as unsigned, so 9223372036854775808 would turn
    // negative in this conversion had it not been refused above.
    const std::int64_t v = it->get<std::int64_t>();
    if (v < min || v > max) return Status::OutOfRange;
    out = v;
    return Status::Ok;
}
SaveReader::Status SaveReader::TryReadInRange(const std::string& key, int& out, std::int64_t min,
                                              std::int64_t max) const {
    // The caller's range is narrowed to what an int holds, which keeps the cast below exact: with
    // max 5000000000 the limit becomes 2147483647, and a stored 3000000000 gives OutOfRange.
    std::int64_t v = 0;
    const Status status = TryReadInRange(key, v, std::max<std::int64_t>(min, INT32_MIN), std::min<std::int64_t>(max, INT32_MAX));
    if (status == Status::Ok) out = static_cast<int>(v);
    return status;
}
SaveReader::Status SaveReader::TryReadInRange(const std::string& key, float& out, double min, double max) const {
    auto it = _content.find(key);
    if (it == _content.end()) return Status::Missing;
    if (!it->is_number()) return Status::WrongType;
    const double v = it->get<double>();
    // NaN compares false with both bounds and would pass as in range without the isfinite test.
    // The range is checked on the double, before it is narrowed to float.
    if (!std::isfinite(v) || v < min || v > max) return Status::OutOfRange;
    out = static_cast<float>(v);
    return Status::Ok;
}
std::string SaveReader::Raw(const std::string& key) const {
    auto it = _content.find(key);
    return it == _content.end() ? std::string() : it->dump();
}

bool SaveReader::TryRead(const std::string& key, int& out) const {
    // TryReadInRange leaves `out` alone on failure, so it is zeroed first; ReadInt passes an
    // uninitialised variable and relies on this.
    out = 0;
    return TryReadInRange(key, out, INT32_MIN, INT32_MAX) == Status::Ok;
}
bool SaveReader::TryRead(const std::string& key, float& out) const {
    out = 0;
    return TryReadInRange(key, out, -FLT_MAX, FLT_MAX) == Status::Ok;
}
bool SaveReader::TryRead(const std::string& key, bool& out) const {
    auto it = _content.find(key);
    if (it != _content.end() && it->is_boolean()) {
        out = it->get<bool>();
        return true;
    }
    out = false;
    return false;
}
bool SaveReader::TryRead(const std::string& key, Vec3& out) const {
    auto it = _content.find(key);
    out = {};
    if (it == _content.end() || !it->is_object()) return false;
    // All three parts are checked before any is read, because get<float>() throws on a value that
    // is not a number; a vector with a part missing reads as zero as a whole.
    for (const char* c : {"x", "y", "z"})
        if (!it->contains(c) || !(*it)[c].is_number()) return false;
    out = {(*it)["x"].get<float>(), (*it)["y"].get<float>(), (*it)["z"].get<float>()};
    return true;
}
int SaveReader::ReadInt(const std::string& key) const {
    int v;
    if (!TryRead(key, v)) Missing(key, "integer");
    return v;
}
float SaveReader::ReadFloat(const std::string& key) const {
    float v;
    if (!TryRead(key, v)) Missing(key, "number");
    return v;
}
bool SaveReader::ReadBool(const std::string& key) const {
    bool v;
    if (!TryRead(key, v)) Missing(key, "boolean");
    return v;
}
Vec3 SaveReader::ReadVec3(const std::string& key) const {
    Vec3 v;
    if (!TryRead(key, v)) Missing(key, "vector");
    return v;
}

// `folder` is copied, not moved, into the first argument: the second one reads it too, and the
// order in which arguments are evaluated is not fixed.
SaveStore::SaveStore(fs::path folder) : SaveStore(folder, LocalFolder(folder)) {}

// A store without the claim still loads records and keeps commits in memory, but FlushFrame drops
// their ops. The thread starts last, once the claim is settled.
SaveStore::SaveStore(fs::path name, std::unique_ptr<RecordFolder> files) : _folder(std::move(name)), _files(std::move(files)) {
    _claimed = _files->Claim(_claimError);
    if (!_claimed) Log::Error(_claimError + "; nothing is saved");
    if constexpr (kWorkerThreads) _writer = std::thread([this] { WriterLoop(); });
}

SaveStore::~SaveStore() {
    FlushFrame();
    {
        // Setting the flag under the mutex keeps the writer from missing it between testing its
        // wait condition and going to sleep. The writer empties its queue before it obeys the
        // flag, so what FlushFrame just handed over is still tried.
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_writer.joinable()) _writer.join();
}

bool SaveStore::CanHoldRecords(std::string& why) {
    const RecordFolder::Status status = _files->Probe();
    if (!status) why = std::string(RecordFolder::Describe(status.fault)) + " (" + status.reason + ")";
    return static_cast<bool>(status);
}

fs::path SaveStore::DefaultFolder() {
    // SDL returns null when it has no folder to give, and a folder under the current directory is
    // used then. The path copies the text, so it must be built before the free.
    char* base = SDL_GetPrefPath(kFolderOrg, kFolderApp);
    fs::path p = base ? fs::path(base) : fs::current_path() / ".cashfall";
    SDL_free(base);
    return p / kSubFolder;
}

bool SaveStore::ValidName(const std::string& root) {
    // The name becomes part of a file name. Two dots are refused anywhere, so "a..b" fails as well
    // as "..".
    if (root.empty() || root == "." || root.find("..") != std::string::npos) return false;
    for (char ch : root) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as control
        // characters; as unsigned they pass.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

std::optional<ordered_json> SaveStore::ReadRecord(const std::string& root) {
    RecordFolder::ReadResult r = _files->Read(FileOf(root), kMaxRecordBytes);
    switch (r.kind) {
        case RecordFolder::ReadResult::Kind::Missing: return std::nullopt;
        case RecordFolder::ReadResult::Kind::Unreadable:
            // The file may still hold good progress, so FlushFrame skips every root in this set
            // and does not write over it.
            _leftAlone.insert(root);
            Log::Error("save record \"" + root + "\" cannot be read (" + RecordFolder::Describe(r.status.fault) + ": " +
                       r.status.reason + "); it is left as it is and this session's changes to it are not saved");
            return std::nullopt;
        case RecordFolder::ReadResult::Kind::TooLarge:
            MoveAside(root, "is larger than " + std::to_string(kMaxRecordBytes) + " bytes and could not be read");
            return std::nullopt;
        case RecordFolder::ReadResult::Kind::Read: break;
    }
    // An empty record is what a power loss before a sync leaves: progress was lost, so say so.
    if (r.text.empty()) {
        MoveAside(root, "is empty and could not be read");
        return std::nullopt;
    }
    // Depth is measured on the text, before a tree is built from it, because copying and dumping a
    // JSON value recurse once for each level.
    if (JsonText::Depth(r.text, kMaxRecordDepth) > kMaxRecordDepth) {
        MoveAside(root, "is nested deeper than " + std::to_string(kMaxRecordDepth) + " levels and could not be read");
        return std::nullopt;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value. An array or a bare
    // number parses well but is refused too, since records are looked up by key.
    ordered_json parsed = ordered_json::parse(r.text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        MoveAside(root, "is not a JSON object and could not be read");
        return std::nullopt;
    }
    return parsed;
}

// Renames the file at once on the calling thread, while the record is being loaded, unlike
// SetAside, which goes through the queue. Without the claim the file is left where it is.
void SaveStore::MoveAside(const std::string& root, const std::string& why) {
    const std::string what = "save record \"" + root + "\" " + why;
    if (!_claimed) {
        Log::Error(what);
        return;
    }
    std::string movedTo;
    RecordFolder::Status moved = _files->SetAside(FileOf(root), movedTo);
    Log::Error(what + "; " + (moved ? "it was moved to " + movedTo : "moving it aside failed (" + moved.reason + ")"));
    if (moved) _setAside.insert(root);
}

const ordered_json* SaveStore::Load(const std::string& root) {
    auto it = _cache.find(root);
    // A missing or unusable record is cached as nullopt, so its file is read, and its trouble
    // logged, once and not at every call.
    if (it == _cache.end()) it = _cache.emplace(root, ReadRecord(root)).first;
    return it->second ? &*it->second : nullptr;
}

SaveWriter SaveStore::OpenWrite(const std::string& root) {
    if (!ValidName(root)) {
        Log::Error("save record name refused: \"" + root + "\"");
        return SaveWriter(nullptr, root, ordered_json::object());
    }
    const ordered_json* current = Load(root);
    // Starting from the current content keeps the keys the caller does not write. Two writers open
    // on one record each hold a whole copy, so the later Commit replaces what the earlier one
    // changed.
    return SaveWriter(this, root, current ? *current : ordered_json::object());
}

std::optional<SaveReader> SaveStore::OpenRead(const std::string& root) {
    if (!ValidName(root)) {
        Log::Error("save record name refused: \"" + root + "\"");
        return std::nullopt;
    }
    const ordered_json* content = Load(root);
    // A record with no keys counts as nothing to read here, although Exists is true for it.
    if (!content || content->empty()) return std::nullopt;
    return SaveReader(root, *content);
}

void SaveStore::SetAside(const std::string& root, const std::string& why) {
    if (!ValidName(root)) return;
    // Changes not yet flushed are dropped. A write already queued stays in front of the set-aside,
    // so the file that is moved holds the last flushed content.
    _dirty.erase(root);
    const bool exists = Load(root) != nullptr;
    _cache[root] = std::nullopt;
    if (!exists) return;
    if (!_claimed) {
        Log::Error("save record \"" + root + "\" " + why);
        return;
    }
    _setAside.insert(root);
    Op op{Step{Step::Kind::SetAside, why}};
    if constexpr (!kWorkerThreads) {
        // Without a writer thread _retry doubles as the queue: the step joins whatever failed
        // earlier for this record, and WriteDue runs it all now.
        Merge(_retry[root], std::move(op));
        WriteDue();
        return;
    }
    {
        std::lock_guard lock(_mutex);
        Enqueue(root, std::move(op));
    }
    _wake.notify_one();
}

bool SaveStore::WasSetAside(const std::string& root) const { return _setAside.count(root) > 0; }

bool SaveStore::Exists(const std::string& root) { return ValidName(root) && Load(root) != nullptr; }

void SaveStore::Commit(const std::string& root, ordered_json content) {
    // Several commits in one frame cost one write, since each replaces the cached content and the
    // set holds the root once.
    _cache[root] = std::move(content);
    _dirty.insert(root);
}

void SaveStore::Delete(const std::string& root) {
    if (!ValidName(root)) {
        Log::Error("save record name refused: \"" + root + "\"");
        return;
    }
    Load(root);  // a record that cannot be opened stays as it is
    // The entry stays as nullopt and is not erased; otherwise the next Load could read the old
    // file back before the removal is done.
    _cache[root] = std::nullopt;
    _dirty.insert(root);
}

void SaveStore::FlushFrame() {
    // Apply sets this flag when the folder was made again empty. Every cached record with content
    // becomes dirty, changed or not.
    if (_rewriteAll.exchange(false))
        for (const auto& [root, content] : _cache)
            if (content) _dirty.insert(root);
    if (_dirty.empty()) return;
    std::vector<std::pair<std::string, Op>> ops;
    ops.reserve(_dirty.size());
    for (const std::string& root : _dirty) {
        if (_leftAlone.count(root)) continue;
        const auto& c = _cache[root];
        // The text is made here so that the writer thread has its own copy and does not touch the
        // cache. A record without content becomes a removal.
        ops.emplace_back(root, Op{c ? Step{Step::Kind::Write, c->dump()} : Step{Step::Kind::Remove, {}}});
    }
    _dirty.clear();
    if (!_claimed || ops.empty()) return;
    if constexpr (!kWorkerThreads) {
        // No writer thread: the frame writes its records itself, with the ones that failed before.
        for (auto& [root, op] : ops) Merge(_retry[root], std::move(op));
        WriteDue();
        return;
    }
    {
        std::lock_guard lock(_mutex);
        for (auto& [root, op] : ops) Enqueue(root, std::move(op));
    }
    _wake.notify_one();
}

void SaveStore::Merge(Op& into, Op newer) {
    for (Step& step : newer) {
        // A newer write or removal replaces those at the end of the list, back to the last
        // set-aside, which must still happen in its place. [Write A, SetAside, Write B] with a
        // newer Write C becomes [Write A, SetAside, Write C].
        if (step.kind != Step::Kind::SetAside)
            while (!into.empty() && into.back().kind != Step::Kind::SetAside) into.pop_back();
        into.push_back(std::move(step));
    }
}

// The caller holds _mutex. A root enters _order only when its entry in _pending is new, so both
// name the same records, and a record changed again keeps its place in the queue.
void SaveStore::Enqueue(const std::string& root, Op op) {
    auto [it, added] = _pending.try_emplace(root);
    if (added) _order.push_back(root);
    // A failed attempt waiting for its retry goes first: newer content replaces its writes, not
    // a set-aside it still has to do.
    if (auto failed = _retry.find(root); failed != _retry.end()) {
        Op older = std::move(failed->second);
        _retry.erase(failed);
        Merge(older, std::move(it->second));
        it->second = std::move(older);
    }
    Merge(it->second, std::move(op));
}

void SaveStore::WriteDue() {
    std::map<std::string, Op> due;
    // Taking the map out first lets failed ops go back into _retry for a later call without being
    // tried again in this loop.
    due.swap(_retry);
    for (auto& [root, op] : due) {
        bool ok = false;
        Apply(root, op, ok);
        if (!ok) _retry.insert_or_assign(root, std::move(op));
        std::lock_guard lock(_mutex);
        Written(root, ok);
    }
}

// Failed records waiting in _retry do not count as work, so a folder that cannot be written does
// not block this wait.
void SaveStore::WaitIdle() {
    FlushFrame();
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _pending.empty() && !_busy; });
}

std::size_t SaveStore::PendingCount() {
    std::lock_guard lock(_mutex);
    // The record being written has left _pending, hence the extra one; if it was committed and
    // flushed again meanwhile, it counts twice.
    return _pending.size() + _retry.size() + (_busy ? 1 : 0);
}

void SaveStore::QueueRetries() {
    std::map<std::string, Op> due;
    // _retry is emptied before the loop because Enqueue looks in it and erases from it, which
    // would change the map being walked.
    due.swap(_retry);
    for (auto& [root, op] : due) Enqueue(root, std::move(op));
}

// Called with _mutex held after each attempt. The change count rises on failure too, as earlier
// steps of the op may have reached the disk.
void SaveStore::Written(const std::string& root, bool ok) {
    _fileChanges.fetch_add(1, std::memory_order_release);
    if (!ok) {
        _failed.insert(root);
        return;
    }
    _failed.erase(root);
    // The logged fault kinds are forgotten only when no record is failing any more, so the next
    // outage is logged afresh.
    if (_failed.empty() && !_faultsLogged.empty()) {
        _faultsLogged.clear();
        Log::Info("save folder " + _files->Name() + " can be written again; every record is saved");
    }
}

// Holds _mutex except around Apply, so the frame can queue records while a file is being written.
void SaveStore::WriterLoop() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(_mutex);
    Clock::time_point retryAt{};
    for (;;) {
        // Failed records are tried again every kRetrySeconds, however busy the queue is with
        // newer records: steady play commits nearly every frame.
        if (!_retry.empty() && Clock::now() >= retryAt) QueueRetries();
        if (_pending.empty()) {
            // Stopping is looked at only with an empty queue, so everything queued before it gets
            // its attempt.
            if (_stop) break;
            if (_retry.empty()) _wake.wait(lock, [this] { return _stop || !_pending.empty(); });
            else _wake.wait_until(lock, retryAt, [this] { return _stop || !_pending.empty(); });
            continue;
        }
        const std::string root = std::move(_order.front());
        _order.pop_front();
        // With the entry taken out, a commit that arrives during the write makes a new one and
        // cannot change the op in use.
        auto node = _pending.extract(root);
        _busy = true;
        lock.unlock();
        bool ok = false;
        Apply(root, node.mapped(), ok);
        lock.lock();
        _busy = false;
        // What is left of a failed record waits for a retry, in front of anything newer.
        if (!ok) {
            // Newer steps arrived during the failed write: a failed Write A gives way to Write B,
            // while a failed SetAside stays in front of it. The root is already in _order, so this
            // is tried without the retry delay.
            if (auto newer = _pending.find(root); newer != _pending.end()) {
                Merge(node.mapped(), std::move(newer->second));
                newer->second = std::move(node.mapped());
            } else {
                // The deadline is set by the first failure; records that fail later share it and
                // do not push it back.
                if (_retry.empty()) retryAt = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                                std::chrono::duration<double>(kRetrySeconds));
                _retry.insert_or_assign(root, std::move(node.mapped()));
            }
        }
        Written(root, ok);
        if (_pending.empty()) _idle.notify_all();
    }
    // Stopping: one last attempt at what failed, then what still fails is lost.
    std::vector<std::string> lost;
    // The lock is released inside this loop over _retry, which holds because the destructor is by
    // now waiting in join and queues nothing more.
    for (auto& [root, op] : _retry) {
        lock.unlock();
        bool ok = false;
        Apply(root, op, ok);
        lock.lock();
        if (!ok) lost.push_back(root);
    }
    _retry.clear();
    // Unwritten stores the list it gave its caller, so the same losses are not reported a second
    // time here.
    if (!lost.empty() && lost != _lostReported) {
        std::string names;
        for (const auto& n : lost) names += (names.empty() ? "\"" : ", \"") + n + "\"";
        Log::Error("save records not written to " + _files->Name() + " before the game ended: " + names);
    }
}

std::vector<std::string> SaveStore::Unwritten() {
    WaitIdle();
    std::vector<std::string> lost;
    if constexpr (kWorkerThreads) {
        {
            std::lock_guard lock(_mutex);
            // Puts failed records back in the queue at once, without waiting for their deadline.
            // The lock must end before WaitIdle, which takes it too.
            QueueRetries();
        }
        _wake.notify_one();
        // This flushes again, so if the first pass found the folder gone and made it anew, the
        // other cached records are written now.
        WaitIdle();
        std::lock_guard lock(_mutex);
        for (const auto& [root, op] : _retry) lost.push_back(root);
        _lostReported = lost;
    } else {
        WriteDue();
        for (const auto& [root, op] : _retry) lost.push_back(root);
    }
    return lost;
}

void SaveStore::Apply(const std::string& root, Op& op, bool& ok) {
    ok = true;
    // Each finished step is removed, so a failed op keeps just the failed step and those after it:
    // [SetAside, Write] whose write fails leaves [Write], and the retry does not move a file aside
    // twice.
    while (!op.empty()) {
        const Step& step = op.front();
        RecordFolder::Status status;
        switch (step.kind) {
            case Step::Kind::Write: status = _files->Write(FileOf(root), step.text); break;
            case Step::Kind::Remove: status = _files->Remove(FileOf(root)); break;
            case Step::Kind::SetAside: {
                std::string movedTo;
                status = _files->SetAside(FileOf(root), movedTo);
                if (status) Log::Error("save record \"" + root + "\" " + step.text + "; it was moved to " + movedTo);
                else if (status.fault == RecordFolder::Fault::Gone) status = {};  // nothing on disk to keep
                break;
            }
        }
        // Asked after every step, failed ones too, because the folder can be made again and the
        // write into it still fail.
        if (_files->TakeRenewed()) {
            // The folder had vanished with every record in it; it holds only what is written from now.
            _rewriteAll = true;
            Log::Warning("save folder " + _files->Name() +
                         " had been removed; it was made again and every record is written to it anew");
        }
        if (!status) {
            ok = false;
            std::lock_guard lock(_mutex);
            // Each kind of fault is logged once until all records are saved again; a repeat
            // returns quietly with `ok` already false.
            if (!_faultsLogged.insert(status.fault).second) return;
            const char* verb = step.kind == Step::Kind::Write    ? "save"
                               : step.kind == Step::Kind::Remove ? "delete"
                                                                 : "set aside";
            Log::Error(std::string("cannot ") + verb + " record \"" + root + "\" in " + _files->Name() + ": " +
                       RecordFolder::Describe(status.fault) + " (" + status.reason +
                       "); records are kept in memory and retried, and further failures of this kind are not logged");
            return;
        }
        // `step` refers to the front element, so it is erased only after its last use.
        op.erase(op.begin());
    }
}

}  // namespace platform
