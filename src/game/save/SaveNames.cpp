#include "game/save/SaveNames.h"

#include <cctype>

namespace {

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// "nail_" or "bumper_" and a plain non-negative integer, as the numbered records are formatted.
bool IsNumbered(const std::string& lower, const std::string& prefix) {
    if (lower.rfind(prefix, 0) != 0 || lower.size() == prefix.size()) return false;
    const std::string digits = lower.substr(prefix.size());
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return digits == "0" || digits[0] != '0';
}

}  // namespace

bool SaveNames::SameRecord(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

bool SaveNames::IsOtherRecord(const std::string& name) {
    // Compared without case: on a file system that ignores it, "manager" is the "Manager" record.
    const std::string lower = Lower(name);
    for (const char* record : {kManager, kLevel, kEarnings, kSettings, kHaptics, kIntro, kProgress})
        if (lower == Lower(record)) return true;
    return IsNumbered(lower, "nail_") || IsNumbered(lower, "bumper_");
}
