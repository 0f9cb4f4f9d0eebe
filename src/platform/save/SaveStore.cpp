#include "platform/save/SaveStore.h"

#include <SDL.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Threads.h"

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

const char* kFolderOrg = "Cashfall";
const char* kFolderApp = "Cashfall";
const char* kSubFolder = "saves";

}  // namespace

SaveWriter::SaveWriter(SaveStore* store, std::string root, ordered_json content)
    : _store(store), _root(std::move(root)), _content(std::move(content)) {}

SaveWriter& SaveWriter::Write(const std::string& key, int value) {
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
void SaveWriter::Commit() {
    if (_store) _store->Commit(_root, _content);
}

void SaveReader::Missing(const std::string& key, const char* type) const {
    Log::Error("save record \"" + _root + "\" has no " + type + " value for key \"" + key + "\"");
}

SaveReader::Status SaveReader::TryReadInRange(const std::string& key, int& out, std::int64_t min,
                                              std::int64_t max) const {
    auto it = _content.find(key);
    if (it == _content.end()) return Status::Missing;
    if (!it->is_number_integer()) return Status::WrongType;
    // Read wide first: get<int>() would wrap 3000000000 to a negative number.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        return Status::OutOfRange;
    const std::int64_t v = it->get<std::int64_t>();
    if (v < min || v > max || v < INT32_MIN || v > INT32_MAX) return Status::OutOfRange;
    out = static_cast<int>(v);
    return Status::Ok;
}
SaveReader::Status SaveReader::TryReadInRange(const std::string& key, float& out, double min, double max) const {
    auto it = _content.find(key);
    if (it == _content.end()) return Status::Missing;
    if (!it->is_number()) return Status::WrongType;
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < min || v > max) return Status::OutOfRange;
    out = static_cast<float>(v);
    return Status::Ok;
}
std::string SaveReader::Raw(const std::string& key) const {
    auto it = _content.find(key);
    return it == _content.end() ? std::string() : it->dump();
}

bool SaveReader::TryRead(const std::string& key, int& out) const {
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

SaveStore::SaveStore(fs::path folder) : _folder(std::move(folder)) {
    std::error_code ec;
    fs::create_directories(_folder, ec);
    if (ec) Log::Error("cannot create save folder " + _folder.string() + ": " + ec.message());
    if constexpr (kWorkerThreads) _writer = std::thread([this] { WriterLoop(); });
}

SaveStore::~SaveStore() {
    FlushFrame();
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_writer.joinable()) _writer.join();
}

fs::path SaveStore::DefaultFolder() {
    char* base = SDL_GetPrefPath(kFolderOrg, kFolderApp);
    fs::path p = base ? fs::path(base) : fs::current_path() / ".cashfall";
    SDL_free(base);
    return p / kSubFolder;
}

bool SaveStore::ValidName(const std::string& root) {
    if (root.empty() || root == "." || root.find("..") != std::string::npos) return false;
    for (unsigned char c : root)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

const ordered_json* SaveStore::Load(const std::string& root) {
    auto it = _cache.find(root);
    if (it == _cache.end()) {
        std::optional<ordered_json> content;
        fs::path path = PathOf(root);
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            std::string text = ss.str();
            if (!text.empty()) {
                ordered_json parsed = ordered_json::parse(text, nullptr, false);
                if (parsed.is_discarded() || !parsed.is_object()) {
                    in.close();
                    fs::path aside = path;
                    aside += ".damaged";
                    for (int n = 1; fs::exists(aside); ++n) {
                        aside = path;
                        aside += ".damaged-" + std::to_string(n);
                    }
                    std::error_code ec;
                    fs::rename(path, aside, ec);
                    Log::Error("save record \"" + root + "\" could not be read and was moved to " +
                               aside.filename().string() + (ec ? " (move failed: " + ec.message() + ")" : ""));
                } else {
                    content = std::move(parsed);
                }
            }
        }
        it = _cache.emplace(root, std::move(content)).first;
    }
    return it->second ? &*it->second : nullptr;
}

SaveWriter SaveStore::OpenWrite(const std::string& root) {
    if (!ValidName(root)) {
        Log::Error("save record name refused: \"" + root + "\"");
        return SaveWriter(nullptr, root, ordered_json::object());
    }
    const ordered_json* current = Load(root);
    return SaveWriter(this, root, current ? *current : ordered_json::object());
}

std::optional<SaveReader> SaveStore::OpenRead(const std::string& root) {
    if (!ValidName(root)) {
        Log::Error("save record name refused: \"" + root + "\"");
        return std::nullopt;
    }
    const ordered_json* content = Load(root);
    if (!content || content->empty()) return std::nullopt;
    return SaveReader(root, *content);
}

bool SaveStore::Exists(const std::string& root) { return ValidName(root) && Load(root) != nullptr; }

void SaveStore::Commit(const std::string& root, ordered_json content) {
    _cache[root] = std::move(content);
    _dirty.insert(root);
}

void SaveStore::Delete(const std::string& root) {
    if (!ValidName(root)) {
        Log::Error("save record name refused: \"" + root + "\"");
        return;
    }
    _cache[root] = std::nullopt;
    _dirty.insert(root);
}

void SaveStore::FlushFrame() {
    if (_dirty.empty()) return;
    std::vector<Op> ops;
    ops.reserve(_dirty.size());
    for (const std::string& root : _dirty) {
        const auto& c = _cache[root];
        ops.push_back({root, c ? std::optional<std::string>(c->dump()) : std::nullopt});
    }
    _dirty.clear();
    if constexpr (!kWorkerThreads) {
        for (const Op& op : ops) {
            if (op.text) WriteFile(op.root, *op.text);
            else RemoveFile(op.root);
        }
        return;
    }
    {
        std::lock_guard lock(_mutex);
        for (auto& op : ops) _queue.push_back(std::move(op));
    }
    _wake.notify_one();
}

void SaveStore::WaitIdle() {
    FlushFrame();
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

void SaveStore::WriterLoop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_queue.empty()) {
            if (_stop) return;
            continue;
        }
        Op op = std::move(_queue.front());
        _queue.pop_front();
        _busy = true;
        lock.unlock();
        if (op.text) WriteFile(op.root, *op.text);
        else RemoveFile(op.root);
        lock.lock();
        _busy = false;
        if (_queue.empty()) _idle.notify_all();
    }
}

void SaveStore::WriteFile(const std::string& root, const std::string& text) {
    fs::path path = PathOf(root);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            Log::Error("cannot write save record \"" + root + "\" to " + tmp.string());
            std::error_code ec;
            fs::remove(tmp, ec);
            return;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        Log::Error("cannot replace save record \"" + root + "\": " + ec.message());
        fs::remove(tmp, ec);
    }
}

void SaveStore::RemoveFile(const std::string& root) {
    std::error_code ec;
    fs::remove(PathOf(root), ec);
    if (ec) Log::Error("cannot delete save record \"" + root + "\": " + ec.message());
}

}  // namespace platform
