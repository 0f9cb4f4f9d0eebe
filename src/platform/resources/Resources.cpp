/*
 * Turns resource paths into files under one root folder and loads them as JSON, templates or
 * assets, at once or in the background. An asynchronous load is either parked until its folder
 * arrives or has its file looked up on the caller's thread and is then queued on the worker, which
 * steps it until its asset is ready and marks the request done. Process-wide state sits behind S()
 * and the queue behind W(), while templates and required failures belong to the current run. A
 * loader has to be registered before the loads that need its extension, since the file search
 * tries just the extensions known at that moment.
 */
#include "platform/resources/Resources.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Threads.h"
#include "platform/resources/TemplateReader.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

#ifndef CASHFALL_ASSET_DIR
#define CASHFALL_ASSET_DIR "assets"
#endif

struct State {
    fs::path root = CASHFALL_ASSET_DIR;
    // Guards loaders, expected and waiting, and is not recursive: FindAny and LoadSteps lock it
    // themselves, so neither may be called with it held. The root is read and set without it.
    std::mutex mutex;
    std::vector<std::pair<std::string, Resources::SteppedLoader>> loaders;
    // Folders whose files are still on their way, and the loads waiting for them.
    std::vector<std::string> expected;
    std::vector<std::shared_ptr<AssetRequest>> waiting;
    // Requests made and not done yet (waiting ones too), for LoadsPending.
    std::atomic<size_t> pending{0};
};

// The files this run cannot do without that failed to load; each run keeps its own.
struct RequiredFailures : RuntimeSettings {
    std::vector<std::string> errors;
};

// Templates read in this run. They belong to the run: their objects carry the run's layer numbers.
struct TemplateCache : RuntimeSettings {
    std::map<std::string, std::unique_ptr<SceneObject>> templates;
    // Paths being read right now, outermost first. Reading a template can load further ones, so
    // this is the chain that reveals a template reaching itself.
    std::vector<std::string> loading;
};

// Needs a current run; code that may be called without one checks Runtime::Exists() first, as
// ClearTemplates does.
TemplateCache& Templates() { return Runtime::Current().Settings<TemplateCache>(); }

State& S() {
    static State s;
    return s;
}

// One background thread for asynchronous loads; it lives until the program ends.
class Worker {
public:
    // Loop leaves when the queue is empty, not as soon as _stop is set, so jobs still queued at
    // program end are run before the join returns. Those jobs use S(), which outlives the worker
    // where it was first used earlier, as LoadAsync does.
    ~Worker() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        if (_thread.joinable()) _thread.join();
    }
    // A job returns true once it is done; one that returns false is called again later.
    void Push(std::function<bool()> job) {
        if constexpr (!kWorkerThreads) {
            // No thread to hand it to: the job waits for the frame loop (RunQueued), so the loads
            // a scene asks for at its start are spread over frames instead of holding the one thread.
            _jobs.push_back(std::move(job));
            return;
        }
        {
            std::lock_guard lock(_mutex);
            // The thread starts with the first job, so a program that queues nothing has none. The
            // check is under the lock so two callers cannot both start one.
            if (!_thread.joinable()) _thread = std::thread([this] { Loop(); });
            _jobs.push_back(std::move(job));
        }
        _wake.notify_one();
    }
    // Returns when the queue is empty and no job is running. Calling it from inside a job on the
    // worker thread would wait forever, since _busy stays set until that job ends.
    void WaitIdle() {
        if constexpr (!kWorkerThreads) {
            RunQueued(std::chrono::steady_clock::duration::max());
            return;
        }
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
    }

    // Without a thread: runs queued jobs, oldest first, until `budget` has passed; at least one.
    void RunQueued(std::chrono::steady_clock::duration budget) {
        auto start = std::chrono::steady_clock::now();
        while (!_jobs.empty()) {
            auto job = std::move(_jobs.front());
            _jobs.pop_front();
            // An unfinished job keeps its progress inside itself and goes to the back, so loads
            // take turns: with A needing three steps and B one, the order is A, B, A, A.
            if (!job()) _jobs.push_back(std::move(job));
            if (std::chrono::steady_clock::now() - start >= budget) break;
        }
    }

private:
    void Loop() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
            if (_jobs.empty()) return;
            auto job = std::move(_jobs.front());
            _jobs.pop_front();
            // Set before the lock is released: the job has left the queue by now, so without the
            // flag WaitIdle would take an empty queue for finished work.
            _busy = true;
            lock.unlock();
            // Steps run back to back with the lock released, so other threads can go on queuing
            // jobs during a long load.
            while (!job()) {
            }
            lock.lock();
            _busy = false;
            if (_jobs.empty()) _idle.notify_all();
        }
    }
    std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::deque<std::function<bool()>> _jobs;
    std::thread _thread;
    bool _busy = false, _stop = false;
};

Worker& W() {
    static Worker w;
    return w;
}

// Refuses an empty path, a leading '/', any backslash and any part that is exactly "..". So
// "a/../b" is refused, while "a..b/c" passes because its dots are part of a name.
bool SafePath(const std::string& p) {
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos) return false;
    std::stringstream ss(p);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part == "..") return false;
    return true;
}

// The whole file, or nothing with `error` set when it cannot be read or is larger than `maxBytes`.
std::optional<std::string> ReadBounded(const fs::path& file, size_t maxBytes, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::string text;
    char chunk[65536];
    // A text of exactly maxBytes is read once more to learn whether the file goes on. With a limit
    // of 100000, a longer file stops after two full chunks (131072 bytes), so at most one chunk
    // beyond the limit is held. The last, short read fails the stream but still counts its bytes,
    // which is why gcount is tested and not the stream.
    while (text.size() <= maxBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    if (text.size() > maxBytes) {
        error = file.string() + ": larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    return text;
}

std::shared_ptr<Asset> LoadJsonAsset(const fs::path& file) {
    if (file.extension() == ".json") {
        std::string error;
        auto j = Resources::LoadJsonFile(file, error);
        if (!j) {
            Log::Error(error);
            return nullptr;
        }
        return std::make_shared<JsonAsset>(std::move(*j));
    }
    return nullptr;
}

// The load of `file` by the loader registered last for its extension, or JSON's own; null when
// no loader reads the file.
Resources::Step LoadSteps(const fs::path& file) {
    std::string ext = file.extension().string();
    Resources::SteppedLoader loader;
    {
        std::lock_guard lock(S().mutex);
        // Searched from the newest registration back. The loader is copied out so that it runs
        // after the lock is released, and a registered ".json" loader goes before the built-in
        // one.
        for (auto it = S().loaders.rbegin(); it != S().loaders.rend(); ++it)
            if (it->first == ext) {
                loader = it->second;
                break;
            }
    }
    if (loader) return loader(file);
    return [file](std::shared_ptr<Asset>& out) {
        out = LoadJsonAsset(file);
        return true;
    };
}

std::shared_ptr<Asset> LoadWhole(const fs::path& file) {
    Resources::Step step = LoadSteps(file);
    std::shared_ptr<Asset> asset;
    while (!step(asset)) {
    }
    return asset;
}

// Tries the path as given, then with ".json", then with each registered extension in the order of
// registration. "sounds/hit" may thus become "sounds/hit.wav", but a "sounds/hit.json" beside it
// would win.
std::optional<fs::path> FindAny(const std::string& path) {
    if (!SafePath(path)) return std::nullopt;
    fs::path direct = S().root / path;
    std::error_code ec;
    if (fs::is_regular_file(direct, ec)) return direct;
    std::vector<std::string> exts{".json"};
    {
        std::lock_guard lock(S().mutex);
        for (auto& l : S().loaders) exts.push_back(l.first);
    }
    for (auto& e : exts) {
        fs::path p = direct;
        p += e;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

}  // namespace

void Resources::SetRoot(fs::path root) { S().root = std::move(root); }
const fs::path& Resources::Root() { return S().root; }

// Unlike FindAny, tries the given extensions first, in their order, and the bare path last. The
// extension is appended, not swapped in: "a.b" becomes "a.b.json".
std::optional<fs::path> Resources::Find(const std::string& path, const std::vector<std::string>& extensions) {
    if (!SafePath(path)) return std::nullopt;
    std::error_code ec;
    for (auto& e : extensions) {
        fs::path p = S().root / path;
        p += e;
        if (fs::is_regular_file(p, ec)) return p;
    }
    fs::path direct = S().root / path;
    if (fs::is_regular_file(direct, ec)) return direct;
    return std::nullopt;
}

std::optional<ordered_json> Resources::LoadJson(const std::string& path, std::string* error) {
    // Find refuses such a path too, but with the same empty result as a missing file; checking
    // here gives the two cases different messages.
    if (!SafePath(path)) {
        if (error) *error = "resource path refused: \"" + path + "\"";
        return std::nullopt;
    }
    auto file = Find(path, {".json"});
    if (!file) {
        if (error) *error = "no data file for resource \"" + path + "\" in " + S().root.string();
        return std::nullopt;
    }
    std::string why;
    auto json = LoadJsonFile(*file, why);
    if (!json && error) *error = why;
    return json;
}

std::optional<std::string> Resources::ReadFile(const fs::path& file, size_t maxBytes, std::string& error) {
    return ReadBounded(file, maxBytes, error);
}

std::optional<ordered_json> Resources::LoadJsonFile(const fs::path& file, std::string& error) {
    auto text = ReadBounded(file, JsonText::kDataFile.maxBytes, error);
    if (!text) return std::nullopt;
    std::string why;
    auto json = JsonText::Parse(*text, JsonText::kDataFile, why);
    if (!json) error = file.string() + ": " + why;
    return json;
}

void Resources::RequiredFailed(const std::string& error) {
    Log::Error(error);
    if (Runtime::Exists()) Runtime::Current().Settings<RequiredFailures>().errors.push_back(error);
}

// Hands the list over and leaves an empty one, so each failure is reported once. Without a run
// there is nothing to take, as RequiredFailed then just logs.
std::vector<std::string> Resources::TakeRequiredFailures() {
    if (!Runtime::Exists()) return {};
    return std::exchange(Runtime::Current().Settings<RequiredFailures>().errors, {});
}

bool Resources::TemplateLoaded(const std::string& path) { return Templates().templates.count(path) > 0; }

SceneObject* Resources::LoadTemplate(const std::string& path, std::string* error) {
    auto& s = S();
    TemplateCache& cache = Templates();
    auto fail = [error](const std::string& what) -> SceneObject* {
        if (error) *error = what;
        else Log::Error(what);
        return nullptr;
    };
    // The pointer returned stays owned by the cache and is valid until ClearTemplates or the end
    // of the run. A failed load is not cached, so asking again reads the file again.
    if (auto it = cache.templates.find(path); it != cache.templates.end()) return it->second.get();
    // If A copies B and B copies A, the chain is A, B when A is asked for again, and the load
    // fails here instead of recursing without end.
    for (auto& p : cache.loading)
        if (p == path) {
            return fail("template \"" + path + "\" refers to itself");
        }
    if (cache.loading.size() >= kMaxTemplateChain) {
        return fail("template \"" + path + "\" is copied through more than " + std::to_string(kMaxTemplateChain) +
                    " templates (from \"" + cache.loading.front() + "\")");
    }
    std::string why;
    auto data = LoadJson(path, &why);
    if (!data) return fail(why);
    // Read may call LoadTemplate again for templates this one names, so the path must be on the
    // chain during the call and come off whether or not the read succeeds.
    cache.loading.push_back(path);
    std::string file = (s.root / (path + ".json")).string();
    std::unique_ptr<SceneObject> root = TemplateReader::Read(*data, file, why);
    cache.loading.pop_back();
    if (!root) return fail(why);
    SceneObject* raw = root.get();
    cache.templates[path] = std::move(root);
    return raw;
}

// Templates belong to a run: with none running there is nothing cached.
void Resources::ClearTemplates() {
    if (Runtime::Exists()) Templates().templates.clear();
}

namespace {

// Whether `path` lies under a folder still expected (the caller holds the store's lock).
bool Expected(const State& s, const std::string& path) {
    // The character after the prefix must be '/': with "sounds" expected, "sounds/hit" matches,
    // but "soundsfx/hit" and "sounds" itself do not.
    for (const auto& folder : s.expected)
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/')
            return true;
    return false;
}

}  // namespace

std::shared_ptr<AssetRequest> Resources::LoadAsync(const std::string& path) {
    auto req = std::make_shared<AssetRequest>();
    req->_path = path;
    // Counted before the request is parked or started; each way a load ends in Start takes the one
    // off again.
    S().pending.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard lock(S().mutex);
        // Checking and parking happen under one lock. If FolderArrived could run between the two,
        // the request would be parked after its folder had come and might never start.
        if (Expected(S(), path)) {
            S().waiting.push_back(req);
            return req;
        }
    }
    Start(req);
    return req;
}

void Resources::Start(const std::shared_ptr<AssetRequest>& req) {
    auto file = FindAny(req->_path);
    if (!file) {
        req->_done.store(true, std::memory_order_release);
        S().pending.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    // The step is made on the job's first call, so the loader is chosen and run where the queue
    // runs, not in the caller of LoadAsync.
    W().Push([req, f = *file, step = Step()]() mutable {
        if (!step) step = LoadSteps(f);
        if (!step(req->_asset)) return false;
        // The release store comes after the asset is written and pairs with the acquire in IsDone,
        // so a reader that sees the request done also sees its asset.
        req->_done.store(true, std::memory_order_release);
        S().pending.fetch_sub(1, std::memory_order_relaxed);
        return true;
    });
}

size_t Resources::LoadsPending() { return S().pending.load(std::memory_order_relaxed); }

void Resources::ExpectFolder(const std::string& folder) {
    std::lock_guard lock(S().mutex);
    S().expected.push_back(folder);
}

void Resources::FolderArrived(const std::string& folder) {
    std::vector<std::shared_ptr<AssetRequest>> ready;
    {
        std::lock_guard lock(S().mutex);
        auto& expected = S().expected;
        expected.erase(std::remove(expected.begin(), expected.end(), folder), expected.end());
        auto& waiting = S().waiting;
        // Requests still under another expected folder stay parked, in order: with "sounds" and
        // "sounds/ui" both expected, the arrival of "sounds" leaves "sounds/ui/click" waiting.
        auto still = std::stable_partition(waiting.begin(), waiting.end(),
                                           [](const auto& req) { return Expected(S(), req->_path); });
        ready.assign(std::make_move_iterator(still), std::make_move_iterator(waiting.end()));
        waiting.erase(still, waiting.end());
    }
    // In the order they were asked for.
    for (const auto& req : ready) Start(req);
}

// Runs the whole load on the calling thread and does not wait for an expected folder: a file not
// there yet gives null.
std::shared_ptr<Asset> Resources::LoadNow(const std::string& path) {
    auto file = FindAny(path);
    return file ? LoadWhole(*file) : nullptr;
}

void Resources::Unload(const std::shared_ptr<Asset>& asset) {
    if (asset) asset->Release();
}

// Wraps a one-call loader as a load of a single step. The lambda returns a Step, which does not
// convert to an asset pointer, so the call picks the stepped overload and not this one again.
void Resources::RegisterLoader(const std::string& extension, Loader loader) {
    RegisterLoader(extension, [loader = std::move(loader)](const fs::path& file) -> Step {
        return [loader, file](std::shared_ptr<Asset>& out) {
            out = loader(file);
            return true;
        };
    });
}

// The extension is compared exactly with the file's last one, so it needs its dot and the same
// letter case.
void Resources::RegisterLoader(const std::string& extension, SteppedLoader loader) {
    std::lock_guard lock(S().mutex);
    S().loaders.emplace_back(extension, std::move(loader));
}

// Requests parked for a folder are not in the queue and are not waited for; LoadsPending still
// counts them.
void Resources::WaitForLoads() { W().WaitIdle(); }

void Resources::RunQueuedLoads(std::chrono::steady_clock::duration budget) {
    if constexpr (!kWorkerThreads) W().RunQueued(budget);
}

}  // namespace platform
