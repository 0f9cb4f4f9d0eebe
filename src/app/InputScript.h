#pragma once
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputState.h"

namespace app {

// Timed input events, one per line of a text file; '#' starts a comment:
//   <seconds> down <x> <y>       primary pointer pressed at pixel (x, y), origin bottom-left
//   <seconds> move <x> <y>
//   <seconds> up <x> <y>
//   <seconds> key_down <key>     key: A..Z, 0..9, Space, Plus, Minus, Escape, F11, Return
//   <seconds> key_up <key>
// Times are seconds since the start of the run and must not go backwards. An event is delivered
// on the first frame whose end time (frame count x frame time) reaches its time.
class InputScript {
public:
    struct Entry {
        double time;
        platform::InputEvent event;
    };
    // Event times are at most this many seconds (the longest --seconds run).
    static constexpr int kMaxSeconds = 1000000;
    // A script longer than this is refused (a recording of hours of play is a few megabytes).
    static constexpr size_t kMaxBytes = 64u << 20;
    // Nothing, with `error` naming the file and line, when the file cannot be read or parsed.
    static std::optional<InputScript> Load(const std::filesystem::path& file, std::string& error);
    static std::optional<InputScript> Parse(const std::string& text, const std::string& name, std::string& error);

    // Pushes every not yet delivered event due by `time` into `input`.
    void PushDue(double time, platform::InputState& input);
    const std::vector<Entry>& Entries() const { return _entries; }
    bool Finished() const { return _next >= _entries.size(); }

    // One line of the format, for recording a session.
    static std::string Format(double time, const platform::InputEvent& e);

private:
    std::vector<Entry> _entries;
    size_t _next = 0;
};

}  // namespace app
