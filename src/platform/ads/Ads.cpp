#include "platform/ads/Ads.h"

#include "platform/ads/AdSandbox.h"

namespace platform {

MediationSdk& Ads::Mediation() { return AdSandbox::Current().Mediation(); }
AttributionSdk& Ads::Attribution() { return AdSandbox::Current().Attribution(); }

}  // namespace platform
