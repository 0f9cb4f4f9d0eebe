/*
 * Checks how the ad key set is chosen from the registered subclasses and when a key counts as
 * configured. The fixture starts with an empty registry, so each of its tests registers exactly
 * the classes it needs before calling Instantiate. Small key structs return distinct SDK keys,
 * which lets the value alone tell which class was picked.
 */
#include <gtest/gtest.h>

#include "Orvane/ads/AdKeys.h"
#include "platform/core/Log.h"

using Orvane::AdKeys;
using namespace platform;

namespace {

struct FirstKeys : AdKeys {
    Value MediationSdkKey() const override { return "first"; }
};
struct SecondKeys : AdKeys {
    Value MediationSdkKey() const override { return "second"; }
};
// Reaches AdKeys only through FirstKeys, to cover an indirect subclass.
struct DerivedFromFirst : FirstKeys {
    Value MediationSdkKey() const override { return "derived"; }
};

// Replaces the build's registrations for one test and puts them back afterwards.
class AdKeysTest : public ::testing::Test {
protected:
    // The swap happens while the fixture is constructed, before the test body can register
    // anything.
    std::vector<SubclassRegistry<AdKeys>::Entry> saved = SubclassRegistry<AdKeys>::Swap({});
    void TearDown() override { SubclassRegistry<AdKeys>::Swap(saved); }
};

// A getter added to AdKeys must be added here too, or the check for absent keys passes over it.
std::vector<AdKeys::Value> AllValues(const AdKeys& k) {
    return {k.MediationSdkKey(),
            k.MediationInterstitialAdUnitId(),
            k.MediationRewardedAdUnitId(),
            k.MediationBannerAdUnitId(),
            k.AttributionAppToken(),
            k.AttributionEngagementEventToken(),
            k.AttributionLevelStartEventToken(),
            k.AttributionLevelEndEventToken(),
            k.AttributionLevelLoopEventToken(),
            k.AttributionSessionStartEventToken()};
}

TEST_F(AdKeysTest, WithoutASubclassLogsTheErrorEveryCallAndGivesAllAbsentKeys) {
    LogCapture log;
    std::unique_ptr<AdKeys> keys = AdKeys::Instantiate();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(typeid(*keys), typeid(AdKeys));
    for (const auto& v : AllValues(*keys)) EXPECT_FALSE(v.has_value());
    AdKeys::Instantiate();
    EXPECT_EQ(log.Count(LogLevel::Error, "AdKeys の派生クラスが見当たりません。"), 2);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "AdKeys の派生クラスが見当たりません。");
}

TEST_F(AdKeysTest, TheFirstRegisteredSubclassWinsAndEachCallMakesANewOne) {
    SubclassRegistry<AdKeys>::Add<DerivedFromFirst>("DerivedFromFirst");
    SubclassRegistry<AdKeys>::Add<SecondKeys>("SecondKeys");
    LogCapture log;
    std::unique_ptr<AdKeys> a = AdKeys::Instantiate();
    std::unique_ptr<AdKeys> b = AdKeys::Instantiate();
    EXPECT_EQ(a->MediationSdkKey(), "derived") << "indirect subclasses count";
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AdKeysTest, TheBaseClassItselfIsNotTakenAsTheBuildsKeySet) {
    // Registered ahead of FirstKeys, so registration order alone would pick the base, whose key is
    // absent.
    SubclassRegistry<AdKeys>::Add<AdKeys>("AdKeys");
    SubclassRegistry<AdKeys>::Add<FirstKeys>("FirstKeys");
    EXPECT_EQ(AdKeys::Instantiate()->MediationSdkKey(), "first");
}

TEST(AdKeysIsSetTest, EmptyAndAbsentBothMeanNotConfigured) {
    EXPECT_FALSE(AdKeys::IsSet(std::nullopt));
    EXPECT_FALSE(AdKeys::IsSet(std::string()));
    EXPECT_TRUE(AdKeys::IsSet(std::string("k")));
}

}  // namespace
