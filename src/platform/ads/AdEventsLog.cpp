#include "platform/ads/AdEventsLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

AdEventsLog::AdEventsLog(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    _file = folder / kFileName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Appended to, never followed: a link planted under the log's name does not redirect it.
    const int fd = ::open(_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 && !(_out = ::fdopen(fd, "a"))) ::close(fd);
    if (!_out) {
        _failed = true;
        Log::Warning("Ad events log: cannot open " + _file.string() + "; entries are kept in memory only");
    }
}

AdEventsLog::~AdEventsLog() {
    if (_out) std::fclose(_out);
}

void AdEventsLog::Append(const nlohmann::ordered_json& entry) {
    nlohmann::ordered_json line;
    line["frame"] = Runtime::Exists() ? Runtime::Current().FrameCount() : 0;
    for (auto it = entry.begin(); it != entry.end(); ++it) line[it.key()] = it.value();
    if (_out && !_failed) {
        const std::string text = line.dump() + '\n';
        if (std::fwrite(text.data(), 1, text.size(), _out) != text.size() || std::fflush(_out) != 0) {
            _failed = true;
            Log::Warning("Ad events log: cannot write " + _file.string() + "; entries are kept in memory only");
        }
    }
    _entries.push_back(std::move(line));
    if (_entries.size() > kKeptInMemory) _entries.pop_front();
}

}  // namespace platform
