#pragma once
#include <string>

#include "platform/ads/AttributionSdk.h"

namespace platform {

class AdEventsLog;

// A local stand-in for the attribution SDK: records every call in the events log instead of
// sending it anywhere.
class SandboxAttributionSdk final : public AttributionSdk {
public:
    explicit SandboxAttributionSdk(AdEventsLog& log) : _log(log) {}

    void Start(const AttributionConfig& config) override;
    void TrackEvent(const std::string& eventToken) override;
    void TrackAdRevenue(const AttributionAdRevenue& revenue) override;

    // Started with a non-empty app token.
    bool Started() const { return _started; }
    const std::string& MaskedAppToken() const { return _maskedToken; }
    AttributionEnvironment Environment() const { return _environment; }
    int EventsTracked() const { return _events; }
    double RevenueTracked() const { return _revenue; }

private:
    AdEventsLog& _log;
    bool _started = false;
    std::string _maskedToken;
    AttributionEnvironment _environment = AttributionEnvironment::Production;
    int _events = 0;
    double _revenue = 0;
};

}  // namespace platform
