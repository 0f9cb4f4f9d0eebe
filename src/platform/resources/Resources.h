#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources/Asset.h"

namespace platform {

class SceneObject;

// The state of one asynchronous load; polled on the frame loop.
class AssetRequest {
public:
    bool IsDone() const { return _done.load(std::memory_order_acquire); }
    // The loaded asset once done, or null when it was missing or could not be read.
    std::shared_ptr<Asset> Result() const { return IsDone() ? _asset : nullptr; }
    const std::string& Path() const { return _path; }

private:
    friend class Resources;
    std::string _path;
    std::shared_ptr<Asset> _asset;
    std::atomic<bool> _done{false};
};

// Data under the assets folder, named by resource path: a path relative to that folder,
// with '/' separators and without the file extension ("templates/ball", "CursorSetting").
// Paths that would leave the folder are refused.
class Resources {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file)>;
    // A load done a part at a time: each call does a part and returns true once `out` holds the
    // asset (null when the file could not be read). A stepped loader makes one for a file.
    using Step = std::function<bool(std::shared_ptr<Asset>& out)>;
    using SteppedLoader = std::function<Step(const std::filesystem::path& file)>;

    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    // The file of a resource path with one of `extensions` (".json", ...), or nothing.
    static std::optional<std::filesystem::path> Find(const std::string& path, const std::vector<std::string>& extensions);
    // A JSON data file within JsonText::kDataFile's bounds; on failure `error` names the file and
    // what is wrong.
    static std::optional<nlohmann::ordered_json> LoadJson(const std::string& path, std::string* error = nullptr);
    // Reads a JSON file from anywhere (a --tuning file) within the same bounds.
    static std::optional<nlohmann::ordered_json> LoadJsonFile(const std::filesystem::path& file, std::string& error);
    // A whole file from anywhere, or nothing with `error` set (naming the file) when it cannot be
    // read or holds more than `maxBytes`; reading stops there, so an endless file ends too.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file, size_t maxBytes, std::string& error);
    // An object template, loaded once per run and kept for the run; null when missing or
    // malformed, with the reason in `error`, or logged without one.
    static SceneObject* LoadTemplate(const std::string& path, std::string* error = nullptr);
    // Whether the template is loaded in this run already.
    static bool TemplateLoaded(const std::string& path);
    static void ClearTemplates();
    // Templates that copy templates nest at most this deep across files.
    static constexpr size_t kMaxTemplateChain = 16;

    // A data file the game cannot run without failed (a tuning record): logged, and kept so the
    // host can stop with the message instead of playing on without it.
    static void RequiredFailed(const std::string& error);
    // The failures noted since the last call, oldest first.
    static std::vector<std::string> TakeRequiredFailures();

    // Loads an asset of any kind on the worker thread; the kind is chosen by the file found.
    static std::shared_ptr<AssetRequest> LoadAsync(const std::string& path);
    static std::shared_ptr<Asset> LoadNow(const std::string& path);
    // Drops the store's hold on an asset; its memory goes when the last holder lets go.
    static void Unload(const std::shared_ptr<Asset>& asset);
    // Adds a loader for files ending in `extension` (".wav"); later registrations take precedence.
    static void RegisterLoader(const std::string& extension, Loader loader);
    // The same for a loader that works in steps: where loads share the frame loop's thread (the
    // browser), each frame runs steps of it within its budget, so one long file (the music) is
    // read over several frames instead of holding one; elsewhere the steps run back to back.
    static void RegisterLoader(const std::string& extension, SteppedLoader loader);
    // Blocks until the worker has no queued loads (tests).
    static void WaitForLoads();
    // Builds without worker threads (the browser) queue LoadAsync's loads: the frame loop calls
    // this once a frame to run them, oldest first, for about `budget` (at least one step; a
    // stepped load not finished goes to the back of the queue). Elsewhere the worker thread runs
    // them and this does nothing.
    static void RunQueuedLoads(std::chrono::steady_clock::duration budget);

    // Files that reach the assets folder after the program has started (the browser fetches its
    // sounds once the first frame shows): a LoadAsync of a path under `folder` ("sounds") waits,
    // unfinished, until FolderArrived(folder), and only then looks for its file.
    static void ExpectFolder(const std::string& folder);
    // The folder's files are in place (or will never come): the loads waiting on it start.
    static void FolderArrived(const std::string& folder);
    // Loads asked for and not yet done: queued, running, or waiting for their folder.
    static size_t LoadsPending();

private:
    // Finds the request's file and queues its load (done at once, empty, when there is none).
    static void Start(const std::shared_ptr<AssetRequest>& req);
};

}  // namespace platform
