#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

// What the ad sandbox would have sent: one compact JSON object per line, appended to a file in
// the save folder, with the latest lines also kept in memory. Callers mask secrets before
// they write an entry. A symbolic link under the log's name is refused; a hard link is given up
// (the name is removed, the other file untouched) for a new file. The file stays bounded: once it grows past its bound (at opening or
// while appending) it is rewritten with its newest lines, about half the bound, oldest dropped.
class AdEventsLog {
public:
    static constexpr const char* kFileName = "ad-events.jsonl";
    static constexpr size_t kKeptInMemory = 500;
    static constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;

    // An empty folder keeps the entries in memory only.
    explicit AdEventsLog(const std::filesystem::path& folder, std::uintmax_t maxFileBytes = kMaxFileBytes);
    ~AdEventsLog();
    AdEventsLog(const AdEventsLog&) = delete;
    AdEventsLog& operator=(const AdEventsLog&) = delete;

    // Adds "frame" (the runtime's frame count) in front of the entry's own keys.
    void Append(const nlohmann::ordered_json& entry);
    const std::deque<nlohmann::ordered_json>& Entries() const { return _entries; }
    const std::filesystem::path& File() const { return _file; }

private:
    void Open();
    // Rewrites the file with the newest whole lines that fit in half the bound.
    void Trim();

    std::filesystem::path _file;
    std::uintmax_t _maxBytes;
    std::uintmax_t _bytes = 0;
    std::FILE* _out = nullptr;
    bool _failed = false;
    std::deque<nlohmann::ordered_json> _entries;
};

}  // namespace platform
