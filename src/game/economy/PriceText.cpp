/*
 * Turns an integer into a short label: values below 1000 keep their digits, larger ones are
 * divided by 1000 and rounded on the decimal digits of the quotient.
 */
#include "game/economy/PriceText.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "game/economy/Culture.h"

std::string PriceText(int price) {
    // Negative amounts leave here too, so the digit loop below never meets a minus sign.
    if (price < 1000) return std::to_string(price);
    // The single-precision quotient's shortest decimal form, rounded half away from zero to
    // one decimal. Rounding the binary value instead would show 1050 as "1.0K".
    const float thousands = static_cast<float>(price) / 1000.0f;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, thousands, std::chars_format::fixed);
    const std::string_view digits(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t dot = digits.find('.');
    std::uint64_t whole = 0;
    for (char c : digits.substr(0, dot)) whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    int tenths = 0;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = digits.substr(dot + 1);
        if (!fraction.empty()) tenths = fraction[0] - '0';
        if (fraction.size() > 1 && fraction[1] >= '5') ++tenths;
        // 999999 gives "999.999": the second decimal lifts tenths from 9 to 10, which carries into
        // whole and yields 1000.
        if (tenths == 10) tenths = 0, ++whole;
    }
    std::string text = std::to_string(whole);
    if (tenths != 0) text += Culture::DecimalSeparator() + static_cast<char>('0' + tenths);
    return text + "K";
}
