#pragma once

#include <string>

#include "platform/ads/AdSandboxSettings.h"

namespace platform {

class MediationSdk;
class AttributionSdk;

// The ad-mediation and attribution SDKs of this build. On these machines both are the local
// sandbox of the current runtime (AdSandbox); nothing goes over the network.
class Ads {
public:
    static MediationSdk& Mediation();
    static AttributionSdk& Attribution();
    // The sandbox's ad unit of `format` when the run asked for development ad units, else "".
    static std::string DevelopmentAdUnitId(AdFormat format);
    // Asks for them (the host's --dev-ad-units).
    static void UseDevelopmentAdUnits();
};

}  // namespace platform
