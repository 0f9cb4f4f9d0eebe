#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace platform {

// Parses JSON text from outside the program within bounds: at most `maxBytes` of text and
// `maxDepth` nested arrays and objects, so no file can exhaust the stack or the memory of a
// reader. Numbers beyond a double's range (1e400) are refused like any other bad text.
class JsonText {
public:
    struct Limits {
        std::size_t maxBytes;
        int maxDepth;
    };
    // Data files: scenes, templates, levels, tuning and settings records.
    static constexpr Limits kDataFile{4u << 20, 64};

    // Nothing, with `error` saying what is wrong (without the file name), when the text breaks a
    // bound or is not JSON.
    static std::optional<nlohmann::ordered_json> Parse(const std::string& text, Limits limits, std::string& error);
    // The deepest nesting of arrays and objects in `text`, counted without parsing; stops
    // counting past `stopAt`.
    static int Depth(const std::string& text, int stopAt);
};

}  // namespace platform
