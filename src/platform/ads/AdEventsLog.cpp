#include "platform/ads/AdEventsLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

AdEventsLog::AdEventsLog(const std::filesystem::path& folder, std::uintmax_t maxFileBytes) : _maxBytes(maxFileBytes) {
    if (folder.empty()) return;
    _file = folder / kFileName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    Open();
    if (_out && _bytes > _maxBytes) Trim();
}

AdEventsLog::~AdEventsLog() {
    if (_out) std::fclose(_out);
}

void AdEventsLog::Open() {
    // Appended to, never followed: a link planted under the log's name does not redirect it.
    int fd = ::open(_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)) {
        // A hard link shares its file with another name, perhaps one outside the save folder: the
        // log lets go of that file (only its own name goes) and starts a new one of its own.
        ::close(fd);
        fd = -1;
        if (S_ISREG(st.st_mode) && st.st_nlink > 1 && ::unlink(_file.c_str()) == 0) {
            Log::Warning("Ad events log: " + _file.string() + " was a hard link to another file; it starts anew");
            fd = ::open(_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            st = {};
        }
    }
    if (fd >= 0) _bytes = static_cast<std::uintmax_t>(st.st_size);
    if (fd >= 0 && !(_out = ::fdopen(fd, "a"))) ::close(fd);
    if (!_out) {
        _failed = true;
        Log::Warning("Ad events log: cannot open " + _file.string() + "; entries are kept in memory only");
    }
}

// Reads and writes only what Open already vetted (no links), through a fresh temporary file that
// replaces the log in one rename; the log stays open on the new file.
void AdEventsLog::Trim() {
    std::vector<std::string> lines;
    if (std::FILE* in = std::fopen(_file.c_str(), "r")) {
        std::string line;
        for (int c; (c = std::fgetc(in)) != EOF;) {
            if (c != '\n') {
                line.push_back(static_cast<char>(c));
                continue;
            }
            // Only lines ended by a newline are collected, so an unfinished last line is dropped.
            lines.push_back(std::move(line));
            line.clear();
        }
        std::fclose(in);
    }
    // The newest lines that fit in half the bound, so trimming happens seldom.
    size_t first = lines.size();
    // Counts a newline for each line. The default bound of 262144 bytes keeps at most 131072.
    std::uintmax_t kept = 0;
    while (first > 0 && kept + lines[first - 1].size() + 1 <= _maxBytes / 2) kept += lines[--first].size() + 1;
    std::filesystem::path temp = _file;
    temp += ".trim";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    std::FILE* out = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!out) {
        if (fd >= 0) ::close(fd);
        Log::Warning("Ad events log: cannot trim " + _file.string() + "; it keeps growing");
        return;
    }
    bool ok = true;
    for (size_t i = first; i < lines.size() && ok; ++i)
        ok = std::fputs(lines[i].c_str(), out) >= 0 && std::fputc('\n', out) != EOF;
    // fclose comes first so that it runs even after a failed write; it also reports errors from
    // the final flush.
    ok = std::fclose(out) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, _file, ec);
    if (!ok || ec) {
        ::unlink(temp.c_str());
        Log::Warning("Ad events log: cannot trim " + _file.string() + "; it keeps growing");
        return;
    }
    // The old handle still refers to the replaced file, so appends through it would not reach the
    // new one.
    std::fclose(_out);
    _out = nullptr;
    Open();
}

void AdEventsLog::Append(const nlohmann::ordered_json& entry) {
    nlohmann::ordered_json line;
    line["frame"] = Runtime::Exists() ? Runtime::Current().FrameCount() : 0;
    // Keys keep their insertion order, which leaves "frame" in front.
    for (auto it = entry.begin(); it != entry.end(); ++it) line[it.key()] = it.value();
    if (_out && !_failed) {
        const std::string text = line.dump() + '\n';
        if (std::fwrite(text.data(), 1, text.size(), _out) != text.size() || std::fflush(_out) != 0) {
            _failed = true;
            Log::Warning("Ad events log: cannot write " + _file.string() + "; entries are kept in memory only");
        } else if ((_bytes += text.size()) > _maxBytes) {
            Trim();
        }
    }
    _entries.push_back(std::move(line));
    if (_entries.size() > kKeptInMemory) _entries.pop_front();
}

}  // namespace platform
