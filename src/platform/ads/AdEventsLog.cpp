#include "platform/ads/AdEventsLog.h"

#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace platform {

AdEventsLog::AdEventsLog(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    _file = folder / kFileName;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    _out.open(_file, std::ios::app);
    if (!_out) {
        _failed = true;
        Log::Warning("Ad events log: cannot open " + _file.string() + "; entries are kept in memory only");
    }
}

void AdEventsLog::Append(const nlohmann::ordered_json& entry) {
    nlohmann::ordered_json line;
    line["frame"] = Runtime::Exists() ? Runtime::Current().FrameCount() : 0;
    for (auto it = entry.begin(); it != entry.end(); ++it) line[it.key()] = it.value();
    if (_out.is_open() && !_failed) {
        _out << line.dump() << '\n';
        _out.flush();
        if (!_out) {
            _failed = true;
            Log::Warning("Ad events log: cannot write " + _file.string() + "; entries are kept in memory only");
        }
    }
    _entries.push_back(std::move(line));
    if (_entries.size() > kKeptInMemory) _entries.pop_front();
}

}  // namespace platform
