/*
 * Checks how amounts are shortened for display and where the decimal separator comes from. The
 * separator is shared state set through Culture, so tests that switch it put the user's locale
 * back when they end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <locale>

#include "game/economy/Culture.h"
#include "game/economy/Manager.h"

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
    // Amounts from 1000 up are divided by 1000 and shown with at most one decimal, and a zero
    // decimal is dropped. Halves round away from zero: 1.25 gives 1.3. Negative amounts stay
    // unshortened.
    const std::pair<int, const char*> cases[] = {
        {0, "0"},          {-5, "-5"},         {-2500, "-2500"},     {999, "999"},       {1000, "1K"},
        {1049, "1K"},      {1050, "1.1K"},     {1250, "1.3K"},       {1350, "1.4K"},     {12345, "12.3K"},
        {99950, "100K"},   {999999, "1000K"},  {2560000, "2560K"},   {1000100, "1000.1K"},
        // The quotient is single precision: INT_MAX / 1000 is held as 2147483.75.
        {INT_MAX, "2147483.8K"},
    };
    for (const auto& [amount, text] : cases) EXPECT_EQ(Manager::GetPriceText(amount), text) << amount;
}

TEST(PriceTextTest, DecimalSeparatorFollowsTheLocale) {
    CultureGuard guard;
    // The locale takes ownership of the facet, so it needs no delete.
    Culture::Use(std::locale(std::locale::classic(), new CommaDecimal));
    EXPECT_EQ(Culture::DecimalSeparator(), ",");
    EXPECT_EQ(Manager::GetPriceText(1050), "1,1K");
    EXPECT_EQ(Manager::GetPriceText(12345), "12,3K");
    EXPECT_EQ(Manager::GetPriceText(2000), "2K");
    EXPECT_EQ(Manager::GetPriceText(999), "999");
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
