/*
 * Holds one decimal separator for the whole program, filled from the user's locale on first use
 * and replaced by the two Use methods.
 */
#include "game/economy/Culture.h"

#include <stdexcept>

namespace {

std::string UserSeparator() {
    try {
        return Culture::SeparatorOf(std::locale(""));
    } catch (const std::runtime_error&) {
        return ".";  // the environment names a locale this system does not have
    }
}

std::string& Current() {
    static std::string separator = UserSeparator();
    return separator;
}

}  // namespace

// The reference is to the shared string itself, so a caller that keeps it sees later changes.
const std::string& Culture::DecimalSeparator() { return Current(); }

void Culture::Use(const std::locale& locale) { Current() = SeparatorOf(locale); }

void Culture::UseUserLocale() { Current() = UserSeparator(); }

std::string Culture::SeparatorOf(const std::locale& locale) {
    const char c = std::use_facet<std::numpunct<char>>(locale).decimal_point();
    return c == '\0' ? std::string(".") : std::string(1, c);
}
