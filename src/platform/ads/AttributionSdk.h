#pragma once
#include <string>

namespace platform {

enum class AttributionEnvironment { Sandbox, Production };

struct AttributionConfig {
    std::string appToken;  // a secret of the build: never logged or shown in the clear
    AttributionEnvironment environment = AttributionEnvironment::Production;
};

// One paid impression, as reported to the attribution SDK.
struct AttributionAdRevenue {
    std::string source;  // one of the AttributionSdk::kAdRevenueSource... values
    double revenue = 0;
    std::string currency;
    std::string network;
    std::string adUnit;
    std::string placement;
};

// The attribution SDK as the game uses it.
class AttributionSdk {
public:
    // Revenue source that stands for the mediation SDK of MediationSdk.h.
    static constexpr const char* kAdRevenueSourceMediation = "mediation_sdk";

    virtual ~AttributionSdk() = default;
    virtual void Start(const AttributionConfig& config) = 0;
    // An event created from its token.
    virtual void TrackEvent(const std::string& eventToken) = 0;
    virtual void TrackAdRevenue(const AttributionAdRevenue& revenue) = 0;
};

}  // namespace platform
