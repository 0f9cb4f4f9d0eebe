/*
 * Reads one number from a save record into a field, and on a failed read puts the fallback there
 * and logs a warning. Both Int overloads run through the ReadInt template, and Float takes the
 * same steps with its own number formatting. Why turns the reader's status into a phrase for the
 * log, where an empty phrase means silence, and Refuse writes the line. Nothing is kept between
 * calls.
 */
#include "game/save/RecordValue.h"

#include <charconv>

#include "platform/core/Log.h"

namespace {

using Status = platform::SaveReader::Status;

// Nothing to say for an accepted value or a quiet missing key.
std::string Why(const platform::SaveReader& reader, const std::string& key, Status status, const char* type,
                const std::string& range, bool warnWhenMissing) {
    switch (status) {
    case Status::Ok: return {};
    case Status::Missing: return warnWhenMissing ? "is missing" : std::string();
    // A mistyped value is a damaged one even where a missing key is the normal case.
    case Status::WrongType: return "holds " + reader.Raw(key) + ", not " + type;
    case Status::OutOfRange: return "holds " + reader.Raw(key) + ", outside " + range;
    }
    // Reached only by a status outside the cases above; the caller then still takes the fallback,
    // but without a warning.
    return {};
}

}  // namespace

namespace {

// Field is deduced from both `field` and `fallback`, so the two must have the same type; the
// bounds stay 64-bit for either width.
template <class Field>
bool ReadInt(const platform::SaveReader& reader, const std::string& key, Field& field, std::int64_t min,
             std::int64_t max, Field fallback, bool warnWhenMissing) {
    // Read into a local, so that the caller's field only ever receives an accepted value or the
    // fallback.
    Field value = 0;
    const Status status = reader.TryReadInRange(key, value, min, max);
    if (status == Status::Ok) {
        field = value;
        return true;
    }
    field = fallback;
    // With a range of 0 to 10, a fallback of 1 and a raw value of 99, the warning ends "holds 99,
    // outside 0 to 10: using 1".
    const std::string why = Why(reader, key, status, "an integer", std::to_string(min) + " to " + std::to_string(max),
                                warnWhenMissing);
    if (!why.empty()) RecordValue::Refuse(reader, key, why, std::to_string(fallback));
    return false;
}

}  // namespace

bool RecordValue::Int(const platform::SaveReader& reader, const std::string& key, std::int32_t& field,
                      std::int64_t min, std::int64_t max, std::int32_t fallback, bool warnWhenMissing) {
    return ReadInt(reader, key, field, min, max, fallback, warnWhenMissing);
}

bool RecordValue::Int(const platform::SaveReader& reader, const std::string& key, std::int64_t& field,
                      std::int64_t min, std::int64_t max, std::int64_t fallback, bool warnWhenMissing) {
    return ReadInt(reader, key, field, min, max, fallback, warnWhenMissing);
}

bool RecordValue::Float(const platform::SaveReader& reader, const std::string& key, float& field, double min,
                        double max, float fallback, bool warnWhenMissing) {
    float value = 0;
    const Status status = reader.TryReadInRange(key, value, min, max);
    if (status == Status::Ok) {
        field = value;
        return true;
    }
    field = fallback;
    // The bounds are narrowed to float for the message alone; the check above used the doubles.
    const std::string why = Why(reader, key, status, "a number",
                                Text(static_cast<float>(min)) + " to " + Text(static_cast<float>(max)), warnWhenMissing);
    if (!why.empty()) Refuse(reader, key, why, Text(fallback));
    return false;
}

void RecordValue::Refuse(const platform::SaveReader& reader, const std::string& key, const std::string& why,
                         const std::string& fallback) {
    platform::Log::Warning("Save record \"" + reader.Root() + "\" key \"" + key + "\" " + why + ": using " + fallback);
}

std::string RecordValue::Text(float value) {
    char buffer[32];
    // Writes the shortest text that reads back as the same float, whatever the locale. It adds no
    // terminator, so the string is cut at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
