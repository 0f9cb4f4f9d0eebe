/*
 * Turns the text of an input script into timed events and hands them to the game's input as time
 * passes. Load reads the file and gives its text to Parse, which returns the complete script or
 * stops at the first bad line with an error. Parse keeps the times in non-decreasing order, and
 * PushDue relies on that: it moves one cursor forward and never looks back. Format writes the same
 * line syntax from an event, with KeyName as the reverse of ParseKey.
 */
#include "app/InputScript.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/resources/Resources.h"

namespace app {

namespace {
using platform::InputEvent;
using platform::Key;

struct NamedKey {
    const char* name;
    Key key;
};
// ParseKey and KeyName both search this table, so a key added here can be read and written alike.
constexpr NamedKey kNamed[] = {{"Space", Key::Space},   {"Plus", Key::Plus}, {"Minus", Key::Minus},
                               {"Escape", Key::Escape}, {"F11", Key::F11},   {"Return", Key::Return}};

// A single capital letter or digit is cast straight to Key, which relies on Key using the
// character codes: "A" becomes 65. Matching is case-sensitive, so "a" and "space" are unknown
// keys.
std::optional<Key> ParseKey(const std::string& s) {
    if (s.size() == 1 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= '0' && s[0] <= '9'))) return static_cast<Key>(s[0]);
    for (auto& n : kNamed)
        if (s == n.name) return n.key;
    return std::nullopt;
}

std::string KeyName(Key k) {
    int c = static_cast<int>(k);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return std::string(1, static_cast<char>(c));
    for (auto& n : kNamed)
        if (n.key == k) return n.name;
    return "?";
}
}  // namespace

std::optional<InputScript> InputScript::Load(const std::filesystem::path& file, std::string& error) {
    std::string why;
    std::optional<std::string> text = platform::Resources::ReadFile(file, kMaxBytes, why);
    if (!text) {
        error = "input script " + why;
        return std::nullopt;
    }
    return Parse(*text, file.string(), error);
}

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& name, std::string& error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    double last = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Cutting at '#' first lets a comment follow an event. A line left blank is skipped but
        // already counted, so errors give the line number an editor shows.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        std::string timeText, kind;
        if (!(fields >> timeText)) continue;
        auto fail = [&](const std::string& what) {
            error = "input script " + name + " line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        double time = 0;
        try {
            size_t used = 0;
            time = std::stod(timeText, &used);
            // stod stops at the first character it cannot use, so "1.5s" would pass as 1.5;
            // comparing the used length (3 of 4) refuses it through the same catch as stod's own
            // exceptions.
            if (used != timeText.size()) throw std::invalid_argument(timeText);
        } catch (const std::exception&) {
            return fail("bad time \"" + timeText + "\"");
        }
        // stod accepts "nan". Without this check the limit test below would refuse it too, but
        // with a misleading message.
        if (std::isnan(time)) return fail("bad time \"" + timeText + "\"");
        if (time < 0) return fail("time must not be negative");
        // No run lasts that long; past it (and at infinity) a time is a typing error.
        if (!(time <= kMaxSeconds)) return fail("time \"" + timeText + "\" is beyond " + std::to_string(kMaxSeconds) + " s");
        // Equal times are allowed; such events keep their order in the file.
        if (time < last) return fail("time goes backwards");
        last = time;
        if (!(fields >> kind)) return fail("missing event after the time");
        InputEvent e;
        if (kind == "down" || kind == "up" || kind == "move") {
            e.type = kind == "down" ? InputEvent::Type::PointerDown
                     : kind == "up" ? InputEvent::Type::PointerUp
                                    : InputEvent::Type::PointerMove;
            if (!(fields >> e.position.x >> e.position.y)) return fail(kind + " needs a position: x y in pixels");
        } else if (kind == "key_down" || kind == "key_up") {
            e.type = kind == "key_down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
            std::string keyName;
            if (!(fields >> keyName)) return fail(kind + " needs a key");
            auto key = ParseKey(keyName);
            if (!key) return fail("unknown key \"" + keyName + "\"");
            e.key = *key;
        } else {
            return fail("unknown event \"" + kind + "\" (down, move, up, key_down, key_up)");
        }
        std::string extra;
        if (fields >> extra) return fail("unexpected \"" + extra + "\"");
        script._entries.push_back({time, e});
    }
    return script;
}

// The 1e-9 absorbs rounding in the caller's time: an event at 0.1 still goes out when the frame
// time comes to 0.09999999999, not a frame later.
void InputScript::PushDue(double time, platform::InputState& input) {
    while (_next < _entries.size() && _entries[_next].time <= time + 1e-9) input.Push(_entries[_next++].event);
}

std::string InputScript::Format(double time, const platform::InputEvent& e) {
    char buf[96];
    switch (e.type) {
        case InputEvent::Type::PointerDown:
        case InputEvent::Type::PointerUp:
        case InputEvent::Type::PointerMove: {
            const char* kind = e.type == InputEvent::Type::PointerDown ? "down"
                               : e.type == InputEvent::Type::PointerUp ? "up"
                                                                       : "move";
            std::snprintf(buf, sizeof buf, "%.4f %s %g %g", time, kind, e.position.x, e.position.y);
            return buf;
        }
        case InputEvent::Type::KeyDown:
        case InputEvent::Type::KeyUp:
            std::snprintf(buf, sizeof buf, "%.4f %s %s", time, e.type == InputEvent::Type::KeyDown ? "key_down" : "key_up",
                          KeyName(e.key).c_str());
            return buf;
    }
    return {};
}

}  // namespace app
