#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <locale>
#include <vector>

#include "game/economy/Culture.h"
#include "game/economy/Manager.h"
#include "game/economy/PriceText.h"

namespace {

struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// Restores the user's locale after a test that switched it.
struct CultureGuard {
    ~CultureGuard() { Culture::UseUserLocale(); }
};

}  // namespace

TEST(PriceTextTest, AmountsInThePointLocale) {
    CultureGuard guard;
    Culture::Use(std::locale::classic());
    const std::pair<Amount, const char*> cases[] = {
        {0, "0"},          {-5, "-5"},         {-2500, "-2500"},     {999, "999"},       {1000, "1K"},
        {1049, "1K"},      {1050, "1.1K"},     {1250, "1.3K"},       {1350, "1.4K"},     {12345, "12.3K"},
        {99950, "100K"},   {999900, "999.9K"}, {999999, "1000K"},    {-3000000, "-3000000"},
        // From a million on: M, B, T, then two letters, rounded half away from zero.
        {1000000, "1M"},   {1000100, "1M"},    {1049999, "1M"},      {1050000, "1.1M"},  {1500000, "1.5M"},
        {2560000, "2.6M"}, {999949999, "999.9M"}, {999950000, "1B"}, {INT_MAX, "2.1B"},
        {2147483648LL, "2.1B"}, {2100000000, "2.1B"}, {1234567890123LL, "1.2T"},
        {999950000000000LL, "1aa"}, {1500000000000000LL, "1.5aa"}, {1000000000000000000LL, "1ab"},
        {INT64_MAX, "9.2ab"}, {INT64_MIN, "-9223372036854775808"},
    };
    for (const auto& [amount, text] : cases) EXPECT_EQ(Manager::GetPriceText(amount), text) << amount;
}

TEST(PriceTextTest, DecimalSeparatorFollowsTheLocale) {
    CultureGuard guard;
    Culture::Use(std::locale(std::locale::classic(), new CommaDecimal));
    EXPECT_EQ(Culture::DecimalSeparator(), ",");
    EXPECT_EQ(Manager::GetPriceText(1050), "1,1K");
    EXPECT_EQ(Manager::GetPriceText(12345), "12,3K");
    EXPECT_EQ(Manager::GetPriceText(2000), "2K");
    EXPECT_EQ(Manager::GetPriceText(999), "999");
    EXPECT_EQ(Manager::GetPriceText(1500000), "1,5M");
    EXPECT_EQ(CompactAmountText(1500000), "1,5M");
}

// The HUD asks for the same few prices at every refresh: each reads the same every time, however
// many other prices came between, and a separator changed meanwhile shows at once.
TEST(PriceTextTest, PricesAskedAgainReadTheSameAndFollowTheSeparator) {
    CultureGuard guard;
    Culture::Use(std::locale::classic());
    std::vector<Amount> prices;
    for (Amount p = 1000; p < 1000000; p = p * 3 / 2 + 7) prices.push_back(p);
    std::vector<std::string> first;
    for (Amount p : prices) first.push_back(Manager::GetPriceText(p));
    EXPECT_EQ(first[0], "1K");
    for (size_t round = 0; round < 3; ++round)
        for (size_t i = 0; i < prices.size(); ++i) {
            const size_t j = (i * 7 + round) % prices.size();
            EXPECT_EQ(Manager::GetPriceText(prices[j]), first[j]) << prices[j];
            EXPECT_EQ(Manager::GetPriceText(prices[j]), first[j]) << prices[j] << " asked twice in a row";
        }
    Culture::Use(std::locale(std::locale::classic(), new CommaDecimal));
    for (size_t i = 0; i < prices.size(); ++i) {
        std::string comma = first[i];
        std::replace(comma.begin(), comma.end(), '.', ',');
        EXPECT_EQ(Manager::GetPriceText(prices[i]), comma) << prices[i];
    }
}

// Below a million the K form is the single-precision quotient's shortest decimal form, rounded
// half away from zero to one decimal: every such amount, against that form written out.
TEST(PriceTextTest, ThousandsAreTheFloatQuotientsShortestFormRounded) {
    CultureGuard guard;
    Culture::Use(std::locale::classic());
    for (Amount price = 1000; price < 1000000; ++price) {
        char buffer[64];
        const float thousands = static_cast<float>(price) / 1000.0f;
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, thousands, std::chars_format::fixed);
        const std::string_view digits(buffer, static_cast<size_t>(written.ptr - buffer));
        const size_t dot = digits.find('.');
        Amount whole = std::stoll(std::string(digits.substr(0, dot)));
        int tenths = 0;
        if (dot != std::string_view::npos) {
            tenths = digits[dot + 1] - '0';
            if (dot + 2 < digits.size() && digits[dot + 2] >= '5') ++tenths;
            if (tenths == 10) tenths = 0, ++whole;
        }
        const std::string expected = std::to_string(whole) + (tenths ? "." + std::to_string(tenths) : "") + "K";
        if (Manager::GetPriceText(price) != expected) {
            ADD_FAILURE() << price << " reads " << Manager::GetPriceText(price) << ", its float form " << expected;
            break;
        }
    }
}

TEST(PriceTextTest, UserLocaleThatIsUnsetOrUnknownGivesAPoint) {
    const char* before = std::getenv("LC_ALL");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    for (const char* name : {"C", "xx_NOWHERE.UTF-8"}) {
        setenv("LC_ALL", name, 1);
        Culture::UseUserLocale();
        EXPECT_EQ(Culture::DecimalSeparator(), ".") << name;
        EXPECT_EQ(Manager::GetPriceText(1050), "1.1K") << name;
    }
    if (before) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
    // Runs after the variable is restored, so the shared separator follows the real environment
    // again.
    Culture::UseUserLocale();
}

// Ball and bumper labels: at most four characters and three significant digits at every
// amount, the unit moving up where rounding reaches a thousand of the one below.
TEST(PriceTextTest, CompactLabelsFitFourCharacters) {
    CultureGuard guard;
    Culture::Use(std::locale::classic());
    const std::pair<Amount, const char*> cases[] = {
        {0, "0"},           {7, "7"},              {999, "999"},          {1000, "1K"},
        {1049, "1K"},       {1050, "1.1K"},        {9949, "9.9K"},        {9950, "10K"},
        {24000, "24K"},     {24499, "24K"},        {24500, "25K"},        {999499, "999K"},
        {999500, "1M"},     {999999, "1M"},        {1000000, "1M"},       {1500000, "1.5M"},
        {123456789, "123M"}, {2147483647, "2.1B"}, {999500000000LL, "1T"}, {999499999999999LL, "999T"},
        {999500000000000LL, "1aa"}, {12300000000000000LL, "12aa"}, {99400000000000000LL, "99aa"},
        {99500000000000000LL, "1e17"}, {949999999999999999LL, "9e17"}, {950000000000000000LL, "1ab"},
        {INT64_MAX, "9ab"},
    };
    for (const auto& [amount, text] : cases) EXPECT_EQ(CompactAmountText(amount), text) << amount;

    // Every decade boundary and its neighbours, up to the largest amount.
    auto significant = [](const std::string& s) {
        int digits = 0;
        for (char c : s.substr(0, s.find('e'))) digits += c >= '0' && c <= '9';
        return digits;
    };
    for (Amount p = 1; p <= INT64_MAX / 10; p *= 10)
        for (Amount n : {p - 1, p, p + p / 2, 5 * p - 1, 5 * p, 10 * p - 1}) {
            const std::string s = CompactAmountText(n);
            EXPECT_LE(s.size(), 4u) << n << " -> " << s;
            EXPECT_LE(significant(s), 3) << n << " -> " << s;
        }
}
