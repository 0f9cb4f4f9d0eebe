#include "game/economy/PriceText.h"

#include <cstdint>

#include "game/economy/Culture.h"
#include "platform/core/CompilerQuirks.h"

namespace {

// The unit names after K: M, B, T, then aa, ab, ... each a thousand times the one before.
std::string UnitName(int thousands) {
    static const char* const kFirst[] = {"", "K", "M", "B", "T"};
    if (thousands <= 4) return kFirst[thousands];
    const int i = thousands - 5;
    return {static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
}

// 1000^k; k is at most 6 for 64-bit amounts.
Amount Thousands(int k) {
    Amount u = 1;
    while (k-- > 0) u *= 1000;
    return u;
}

// The largest k with 1000^k ≤ n, for n ≥ 1000.
int UnitOf(Amount n) {
    int k = 1;
    while (k < 6 && n / Thousands(k) >= 1000) ++k;
    return k;
}

// n ÷ d rounded half away from zero, for n ≥ 0 and d > 0.
Amount RoundDiv(Amount n, Amount d) { return n / d + ((n % d) * 2 >= d ? 1 : 0); }

std::string WithTenths(Amount tenths, const std::string& unit) {
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text += Culture::DecimalSeparator() + static_cast<char>('0' + tenths % 10);
    return text + unit;
}

}  // namespace

std::string PriceText(Amount price) {
    if (price < 1000) return std::to_string(price);
    // The thousands are those of the single-precision quotient's shortest decimal form, rounded
    // half away from zero to one decimal (rounding the binary value instead would show 1050 as
    // "1.0K"). Below a million that form is the exact quotient: it has at most six significant
    // digits, and any two such decimals are different floats. So the rounding is done in
    // integers, here as from a million on, where the amount is exact in 64 bits.
    if (price < 1000000) return WithTenths(RoundDiv(price, 100), "K");
    int k = UnitOf(price);
    Amount tenths = RoundDiv(price, Thousands(k) / 10);
    if (tenths >= 10000 && k < 6) tenths = RoundDiv(price, Thousands(++k) / 10);
    return WithTenths(tenths, UnitName(k));
}

std::string CompactAmountText(Amount amount) {
    if (amount < 1000) return std::to_string(amount);
    int k = UnitOf(amount);
    for (;; ++k) {
        const Amount unit = Thousands(k);
        const std::string name = UnitName(k);
        if (name.size() == 1) {
            const Amount tenths = RoundDiv(amount, unit / 10);
            if (tenths < 100) return WithTenths(tenths, name);
            const Amount whole = RoundDiv(amount, unit);
            if (whole < 1000 || k == 6) return std::to_string(whole) + name;
            continue;
        }
        const Amount whole = RoundDiv(amount, unit);
        if (whole < 100 || k == 6) return std::to_string(whole) + name;
        // Three digits and two letters do not fit in four characters: one digit and the power of ten.
        const Amount mantissa = RoundDiv(amount, unit * 100);
        // GCC 12 at -O2 and above reports an overlap inside std::string's copy for this concatenation
        // of three fresh strings, which cannot happen (-Wrestrict, a known false alarm of that release).
        CASHFALL_RESTRICT_FALSE_ALARM_BEGIN
        if (mantissa < 10) return std::to_string(mantissa) + "e" + std::to_string(3 * k + 2);
        CASHFALL_RESTRICT_FALSE_ALARM_END
    }
}
