#pragma once

namespace platform {

class MediationSdk;
class AttributionSdk;

// The ad-mediation and attribution SDKs of this build. On these machines both are the local
// sandbox of the current runtime (AdSandbox); nothing goes over the network.
class Ads {
public:
    static MediationSdk& Mediation();
    static AttributionSdk& Attribution();
};

}  // namespace platform
