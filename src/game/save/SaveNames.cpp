#include "game/save/SaveNames.h"

#include <cctype>

namespace {

// "Nail_" or "Bumper_" and a plain non-negative integer, as the numbered records are formatted.
bool IsNumbered(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return false;
    const std::string digits = name.substr(prefix.size());
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return digits == "0" || digits[0] != '0';
}

}  // namespace

bool SaveNames::IsOtherRecord(const std::string& name) {
    return name == kManager || name == kLevel || name == kEarnings || name == kSettings || IsNumbered(name, "Nail_") ||
           IsNumbered(name, "Bumper_");
}
