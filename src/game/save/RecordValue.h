#pragma once
#include <cstdint>
#include <string>

#include "platform/save/SaveStore.h"

// Checked reads of the game's save records. A value that is out of its key's sane range is
// refused, never wrapped or clamped: the field takes the fallback and a warning names the record,
// the key, what it held and what is used instead.
class RecordValue {
public:
    // True when the record's value was taken. A missing key warns only when `warnWhenMissing`
    // (for keys the writer always writes); a mistyped or out-of-range one always warns.
    static bool Int(const platform::SaveReader& reader, const std::string& key, std::int32_t& field, std::int64_t min,
                    std::int64_t max, std::int32_t fallback, bool warnWhenMissing);
    // The same for a 64-bit field (amounts: money, earned totals, numbers).
    static bool Int(const platform::SaveReader& reader, const std::string& key, std::int64_t& field, std::int64_t min,
                    std::int64_t max, std::int64_t fallback, bool warnWhenMissing);
    static bool Float(const platform::SaveReader& reader, const std::string& key, float& field, double min,
                      double max, float fallback, bool warnWhenMissing);
    // The warning for a value refused by a check of the caller's own.
    static void Refuse(const platform::SaveReader& reader, const std::string& key, const std::string& why,
                       const std::string& fallback);
    static std::string Text(float value);
};
