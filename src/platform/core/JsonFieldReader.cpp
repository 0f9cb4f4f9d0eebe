/*
 * Fills a visitor's declared fields from one JSON object. For each field, a Visit overload looks
 * the key up through Take, which also records the name, then converts the value with a static
 * parser or the resolver and reports a mismatch through Fail. The first error stays in _error and
 * makes later lookups return null, so the remaining visits still run but change nothing. Finish
 * belongs after the last visit, because it compares the object's keys with the names recorded so
 * far.
 */
#include "platform/core/JsonFieldReader.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

using nlohmann::ordered_json;

// `data` is held by reference, so the JSON must outlive the reader; the other arguments are moved
// into members.
JsonFieldReader::JsonFieldReader(const ordered_json& data, std::string place, Resolver resolve,
                                 std::set<std::string> ignoredKeys)
    : _data(data), _place(std::move(place)), _resolve(std::move(resolve)), _ignored(std::move(ignoredKeys)) {}

// Null means an absent key, data that is not an object, or an earlier error, and callers leave the
// field alone in all three cases. A key whose value is JSON null is still returned, so an int
// field set to null is an error, not a default.
const ordered_json* JsonFieldReader::Take(const char* name) {
    _seen.insert(name);
    if (!_error.empty() || !_data.is_object()) return nullptr;
    auto it = _data.find(name);
    return it == _data.end() ? nullptr : &*it;
}

// Only the first call has an effect. With place "a.json" and field "speed" the text starts:
// a.json: field "speed":
void JsonFieldReader::Fail(const char* name, const std::string& what) {
    if (_error.empty()) _error = _place + ": field \"" + name + "\": " + what;
}

// Skips the key check after an error and reports the first unknown key in file order. Data that is
// not an object passes here with its fields untouched, so ReadRecord tests for that before it
// builds a reader.
bool JsonFieldReader::Finish() {
    if (_error.empty() && _data.is_object())
        for (auto it = _data.begin(); it != _data.end(); ++it)
            if (!_seen.count(it.key()) && !_ignored.count(it.key())) {
                _error = _place + ": unknown field \"" + it.key() + "\"";
                break;
            }
    return _error.empty();
}

bool JsonFieldReader::ParseFloat(const ordered_json& j, float& out) {
    if (!j.is_number()) return false;
    // Every 64-bit integer fits a float's range; a double may not, and converting one that does
    // not is undefined.
    const double d = j.get<double>();
    // The test is made on the double, before narrowing. 1e39 is refused because a float ends near
    // 3.4e38, while 1e-50 passes and becomes 0.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

bool JsonFieldReader::ParseInt(const ordered_json& j, int& out) {
    // Unsigned values come first because is_number_integer is also true for them. Read as signed,
    // 18446744073709551615 would turn into -1 and pass the range test. A number written as 3.0 is
    // a float to the JSON library and is refused.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    } else if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    } else {
        return false;
    }
    out = j.get<int>();
    return true;
}

bool JsonFieldReader::ParseInt64(const ordered_json& j, std::int64_t& out) {
    // A signed value already fits, so only unsigned ones need a bound: 9223372036854775808, one
    // past the maximum, is refused.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    } else if (!j.is_number_integer()) {
        return false;
    }
    out = j.get<std::int64_t>();
    return true;
}

bool JsonFieldReader::ParseVec2(const ordered_json& j, Vec2& out) {
    // Parsed into a local, so a bad second number leaves `out` as it was.
    Vec2 v;
    if (!j.is_array() || j.size() != 2 || !ParseFloat(j[0], v.x) || !ParseFloat(j[1], v.y)) return false;
    out = v;
    return true;
}

bool JsonFieldReader::ParseVec3(const ordered_json& j, Vec3& out) {
    Vec3 v;
    if (j.is_array() && j.size() == 3 && ParseFloat(j[0], v.x) && ParseFloat(j[1], v.y) && ParseFloat(j[2], v.z)) {
        out = v;
        return true;
    }
    // Three keys that include x, y and z leave no room for an extra one. The contains tests must
    // precede the lookups, since operator[] on a const object requires the key to exist.
    if (j.is_object() && j.size() == 3 && j.contains("x") && j.contains("y") && j.contains("z") &&
        ParseFloat(j["x"], v.x) && ParseFloat(j["y"], v.y) && ParseFloat(j["z"], v.z)) {
        out = v;
        return true;
    }
    return false;
}

bool JsonFieldReader::ParseColor(const ordered_json& j, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1, so a three-number array gives an opaque colour.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < j.size(); ++i)
            if (!ParseFloat(j[i], c[i])) return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        // Eight hex digits fill 32 bits, which unsigned long holds on every platform.
        unsigned long v = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            char c = s[i];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + static_cast<unsigned long>(d);
        }
        // Six digits get an alpha of ff so both forms share one layout, red in the top byte.
        // "#ff8000" becomes 0xff8000ff, which gives 1, 128/255, 0 and 1.
        if (s.size() == 7) v = (v << 8) | 0xff;
        auto channel = [v](int shift) { return static_cast<float>((v >> shift) & 0xff) / 255.0f; };
        out = {channel(24), channel(16), channel(8), channel(0)};
        return true;
    }
    return false;
}

void JsonFieldReader::Visit(const char* name, int& v) {
    if (auto* j = Take(name)) {
        if (!ParseInt(*j, v)) Fail(name, "expected a 32-bit integer");
    }
}
void JsonFieldReader::Visit(const char* name, std::int64_t& v) {
    if (auto* j = Take(name)) {
        if (!ParseInt64(*j, v)) Fail(name, "expected a 64-bit integer");
    }
}
void JsonFieldReader::Visit(const char* name, float& v) {
    if (auto* j = Take(name)) {
        // ParseFloat fails both for other types and for numbers too large, so the type is checked
        // again to pick the message.
        if (!ParseFloat(*j, v)) Fail(name, j->is_number() ? "number out of range" : "expected a number");
    }
}
void JsonFieldReader::Visit(const char* name, bool& v) {
    if (auto* j = Take(name)) {
        if (j->is_boolean()) v = j->get<bool>();
        else Fail(name, "expected true or false");
    }
}
void JsonFieldReader::Visit(const char* name, std::string& v) {
    if (auto* j = Take(name)) {
        if (j->is_string()) v = j->get<std::string>();
        else Fail(name, "expected a string");
    }
}
void JsonFieldReader::Visit(const char* name, Vec2& v) {
    if (auto* j = Take(name))
        if (!ParseVec2(*j, v)) Fail(name, "expected [x, y]");
}
void JsonFieldReader::Visit(const char* name, Vec3& v) {
    if (auto* j = Take(name))
        if (!ParseVec3(*j, v)) Fail(name, "expected [x, y, z]");
}
void JsonFieldReader::Visit(const char* name, Color& v) {
    if (auto* j = Take(name))
        if (!ParseColor(*j, v)) Fail(name, "expected [r, g, b, a] or \"#rrggbb\"");
}
void JsonFieldReader::Visit(const char* name, std::vector<int>& v) {
    if (auto* j = Take(name)) {
        if (!j->is_array()) return Fail(name, "expected an array of integers");
        // Collected aside and moved in at the end: a bad element leaves the field's old list
        // whole, and a good array replaces it instead of appending. An empty array therefore
        // clears the list. The other value lists work the same way.
        std::vector<int> out;
        for (auto& e : *j) {
            int i = 0;
            if (!ParseInt(e, i)) return Fail(name, "expected an array of 32-bit integers");
            out.push_back(i);
        }
        v = std::move(out);
    }
}
void JsonFieldReader::Visit(const char* name, std::vector<std::int64_t>& v) {
    if (auto* j = Take(name)) {
        if (!j->is_array()) return Fail(name, "expected an array of integers");
        std::vector<std::int64_t> out;
        for (auto& e : *j) {
            std::int64_t i = 0;
            if (!ParseInt64(e, i)) return Fail(name, "expected an array of 64-bit integers");
            out.push_back(i);
        }
        v = std::move(out);
    }
}
void JsonFieldReader::Visit(const char* name, std::vector<float>& v) {
    if (auto* j = Take(name)) {
        if (!j->is_array()) return Fail(name, "expected an array of numbers");
        std::vector<float> out;
        for (auto& e : *j) {
            float f = 0;
            if (!ParseFloat(e, f)) return Fail(name, "expected an array of numbers in a float's range");
            out.push_back(f);
        }
        v = std::move(out);
    }
}
void JsonFieldReader::Visit(const char* name, std::vector<std::string>& v) {
    if (auto* j = Take(name)) {
        if (!j->is_array()) return Fail(name, "expected an array of strings");
        std::vector<std::string> out;
        for (auto& e : *j) {
            if (!e.is_string()) return Fail(name, "expected an array of strings");
            out.push_back(e.get<std::string>());
        }
        v = std::move(out);
    }
}
void JsonFieldReader::Visit(const char* name, std::vector<Color>& v) {
    if (auto* j = Take(name)) {
        if (!j->is_array()) return Fail(name, "expected an array of colours");
        std::vector<Color> out;
        for (auto& e : *j) {
            Color c;
            if (!ParseColor(e, c)) return Fail(name, "expected an array of colours");
            out.push_back(c);
        }
        v = std::move(out);
    }
}

// Null comes back both for a JSON null, which is a valid empty reference, and for a failure, so
// callers must look at _error to tell them apart. After a failed lookup `about` holds the
// resolver's reason; after a successful one it may describe the object.
SceneObject* JsonFieldReader::ResolveRef(const char* name, const ordered_json& j, std::string& about) {
    about.clear();
    if (j.is_null()) return nullptr;
    if (!_resolve) {
        Fail(name, "references are not allowed here");
        return nullptr;
    }
    SceneObject* o = _resolve(j, about);
    if (!o) Fail(name, about.empty() ? "reference not found" : about);
    return o;
}

namespace {
// "the referenced object", or what the resolver said it is ("the template \"templates/Box\" (...)").
std::string Referenced(const std::string& about) { return about.empty() ? "the referenced object" : about; }
}  // namespace

void JsonFieldReader::Visit(const char* name, RefSlot& v) {
    if (auto* j = Take(name)) {
        std::string about;
        SceneObject* o = ResolveRef(name, *j, about);
        // Without this check a failed lookup would go on as a null object and clear the field. A
        // JSON null does go on, and SetFromObject empties the reference and returns true.
        if (!_error.empty()) return;
        if (!v.SetFromObject(o)) Fail(name, Referenced(about) + " has no behaviour of the field's type");
    }
}

void JsonFieldReader::Visit(const char* name, RefListSlot& v) {
    if (auto* j = Take(name)) {
        if (!j->is_array()) return Fail(name, "expected an array of references");
        // Entries are set by index, so the list is sized first. Unlike the value lists it is
        // changed in place: an error at entry 2 leaves the new size and entries 0 and 1 already
        // set.
        v.Resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            std::string about;
            SceneObject* o = ResolveRef(name, (*j)[i], about);
            if (!_error.empty()) return;
            if (!v.SetFromObject(i, o))
                return Fail(name, "entry " + std::to_string(i) + (about.empty() ? "" : " (" + about + ")") +
                                      " has no behaviour of the field's type");
        }
    }
}

}  // namespace platform
