#pragma once
#include <locale>
#include <string>

// The number conventions amounts are shown with. The decimal separator follows the user's
// locale (LC_ALL, LC_NUMERIC, LANG), read once; "." when none is set or it cannot be loaded.
class Culture {
public:
    static const std::string& DecimalSeparator();
    // Uses the separator of `locale` from now on (a settings screen, tests).
    static void Use(const std::locale& locale);
    // Back to the user's locale.
    static void UseUserLocale();
    static std::string SeparatorOf(const std::locale& locale);
};
