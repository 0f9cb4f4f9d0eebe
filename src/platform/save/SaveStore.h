#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/math/Vec3.h"

namespace platform {

class SaveStore;

// Builds a record's new content; starts from the record's current keys.
class SaveWriter {
public:
    SaveWriter& Write(const std::string& key, int value);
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

// Named records, one compact JSON file each (<root>.json) in one folder.
// - A commit is written to a temporary file that is renamed over the record, so a crash leaves
//   the old or the new record, never a torn one.
// - Commits of one record within a frame are coalesced; FlushFrame (end of frame) hands them to
//   a writer thread (in builds without worker threads, see Threads.h, it writes them itself).
//   Reads see committed content at once; a delete cancels a pending write;
//   the destructor and WaitIdle write everything pending.
// - A record that cannot be parsed is logged once, moved aside to "<root>.json.damaged[-N]" and
//   treated as missing. Names with a path separator, "..", or control characters are refused.
// - A failed write is logged; play goes on.
class SaveStore {
public:
    explicit SaveStore(std::filesystem::path folder);
    ~SaveStore();
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    const std::filesystem::path& Folder() const { return _folder; }

    // Never fails: a refused name gives a writer whose commit does nothing.
    SaveWriter OpenWrite(const std::string& root);
    // Nothing when the record is missing, empty, damaged or its name is refused.
    std::optional<SaveReader> OpenRead(const std::string& root);
    bool Exists(const std::string& root);
    void Delete(const std::string& root);

    void FlushFrame();
    // Blocks until every handed-over write has reached the disk (or failed).
    void WaitIdle();

    static bool ValidName(const std::string& root);
    // The folder SDL names for this user's data of the game, with our fixed sub-folder.
    static std::filesystem::path DefaultFolder();

private:
    friend class SaveWriter;
    void Commit(const std::string& root, nlohmann::ordered_json content);
    const nlohmann::ordered_json* Load(const std::string& root);
    void WriterLoop();
    void WriteFile(const std::string& root, const std::string& text);
    void RemoveFile(const std::string& root);
    std::filesystem::path PathOf(const std::string& root) const { return _folder / (root + ".json"); }

    std::filesystem::path _folder;
    // Known content of every record touched this session; nullopt = known missing.
    std::map<std::string, std::optional<nlohmann::ordered_json>> _cache;
    std::set<std::string> _dirty;

    struct Op {
        std::string root;
        std::optional<std::string> text;  // nullopt: delete
    };
    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<Op> _queue;
    bool _busy = false;
    bool _stop = false;
    std::thread _writer;
};

}  // namespace platform
