#include <gtest/gtest.h>

#include "game/economy/AdKeysXXX.h"
#include "platform/core/Log.h"

using namespace platform;

namespace {

TEST(AdKeysXXXTest, IsTheBuildsKeySetWithKeysFromTheBuildSettingsAndNoUnitsOrEvents) {
    LogCapture log;
    std::unique_ptr<Orvane::AdKeys> keys = Orvane::AdKeys::Instantiate();
    ASSERT_NE(dynamic_cast<AdKeysXXX*>(keys.get()), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << "found without the missing-subclass error";

    for (auto v : {keys->MediationInterstitialAdUnitId(), keys->MediationRewardedAdUnitId(),
                   keys->MediationBannerAdUnitId(), keys->AttributionEngagementEventToken(),
                   keys->AttributionLevelStartEventToken(), keys->AttributionLevelEndEventToken(),
                   keys->AttributionLevelLoopEventToken(), keys->AttributionSessionStartEventToken()}) {
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, "");
    }
    // The keys are present; a development build without configured keys has placeholders, so
    // both are set there. The build refuses any character that keys are not made of.
    ASSERT_TRUE(keys->MediationSdkKey().has_value());
    ASSERT_TRUE(keys->AttributionAppToken().has_value());
    if (AdKeysXXX::DevelopmentBuild()) {
        EXPECT_FALSE(keys->MediationSdkKey()->empty());
        EXPECT_FALSE(keys->AttributionAppToken()->empty());
    }
    for (const std::string& k : {*keys->MediationSdkKey(), *keys->AttributionAppToken()})
        for (char c : k) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
}

}  // namespace
