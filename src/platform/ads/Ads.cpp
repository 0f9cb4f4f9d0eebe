#include "platform/ads/Ads.h"

#include "platform/ads/AdSandbox.h"

namespace platform {

MediationSdk& Ads::Mediation() { return AdSandbox::Current().Mediation(); }
AttributionSdk& Ads::Attribution() { return AdSandbox::Current().Attribution(); }
// Asking creates no sandbox: one that does not exist yet was never told to hand out ad units.
std::string Ads::DevelopmentAdUnitId(AdFormat format) {
    if (!Runtime::Exists()) return "";
    AdSandbox* sandbox = Runtime::Current().FindSystem<AdSandbox>();
    return sandbox ? sandbox->Settings().DevelopmentAdUnitId(format) : "";
}
void Ads::UseDevelopmentAdUnits() { AdSandbox::Current().Settings().useDevelopmentAdUnits = true; }

}  // namespace platform
