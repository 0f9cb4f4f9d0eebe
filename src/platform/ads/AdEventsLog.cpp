#include "platform/ads/AdEventsLog.h"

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
    std::uintmax_t size = std::filesystem::file_size(_file, ec);
    if (!ec && size > _maxBytes) Trim();
    Open();
}

void AdEventsLog::Open() {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(_file, ec);
    _bytes = ec ? 0 : size;
    _out.open(_file, std::ios::app);
    if (!_out) {
        _failed = true;
        Log::Warning("Ad events log: cannot open " + _file.string() + "; entries are kept in memory only");
    }
}

void AdEventsLog::Trim() {
    std::vector<std::string> lines;
    {
        std::ifstream in(_file);
        for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
    }
    // The newest lines that fit in half the bound, so trimming happens seldom.
    size_t first = lines.size();
    std::uintmax_t kept = 0;
    while (first > 0 && kept + lines[first - 1].size() + 1 <= _maxBytes / 2) kept += lines[--first].size() + 1;
    std::filesystem::path temp = _file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (size_t i = first; i < lines.size(); ++i) out << lines[i] << '\n';
        if (!out) {
            Log::Warning("Ad events log: cannot trim " + _file.string() + "; it keeps growing");
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, _file, ec);
    if (ec) Log::Warning("Ad events log: cannot trim " + _file.string() + ": " + ec.message());
}

void AdEventsLog::Append(const nlohmann::ordered_json& entry) {
    nlohmann::ordered_json line;
    line["frame"] = Runtime::Exists() ? Runtime::Current().FrameCount() : 0;
    for (auto it = entry.begin(); it != entry.end(); ++it) line[it.key()] = it.value();
    if (_out.is_open() && !_failed) {
        std::string text = line.dump();
        _out << text << '\n';
        _out.flush();
        _bytes += text.size() + 1;
        if (!_out) {
            _failed = true;
            Log::Warning("Ad events log: cannot write " + _file.string() + "; entries are kept in memory only");
        } else if (_bytes > _maxBytes) {
            _out.close();
            Trim();
            Open();
        }
    }
    _entries.push_back(std::move(line));
    if (_entries.size() > kKeptInMemory) _entries.pop_front();
}

}  // namespace platform
