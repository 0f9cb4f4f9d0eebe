#include "game/economy/AdKeysXXX.h"

#include "AdKeyValues.h"

namespace {
const bool kRegistered = platform::SubclassRegistry<Orvane::AdKeys>::Add<AdKeysXXX>("AdKeysXXX");
}  // namespace

AdKeysXXX::Value AdKeysXXX::MediationSdkKey() const { return CASHFALL_MEDIATION_SDK_KEY_VALUE; }

AdKeysXXX::Value AdKeysXXX::AttributionAppToken() const { return CASHFALL_ATTRIBUTION_APP_TOKEN_VALUE; }
