/*
 * Records attribution calls as JSON log entries and keeps running totals of events and revenue.
 * Each entry is appended before the state changes, so its result describes the state the call met.
 * Tracking calls made before a successful Start are logged as dropped and left out of the totals.
 */
#include "platform/ads/SandboxAttributionSdk.h"

#include <nlohmann/json.hpp>

#include "platform/ads/AdEventsLog.h"
#include "platform/ads/SecretMask.h"

namespace platform {

namespace {
using Json = nlohmann::ordered_json;
Json Call(const char* name) { return Json{{"sdk", "attribution"}, {"call", name}}; }
}  // namespace

void SandboxAttributionSdk::Start(const AttributionConfig& config) {
    Json e = Call("Start");
    // Only the masked form goes into the log entry.
    e["appToken"] = MaskSecret(config.appToken);
    e["environment"] = config.environment == AttributionEnvironment::Production ? "production" : "sandbox";
    if (_started) e["result"] = "ignored: already started";
    else if (config.appToken.empty()) e["result"] = "refused: no app token";
    _log.Append(e);
    // The first Start with a token wins. A refused one leaves _started false, so a later call can
    // still succeed.
    if (_started || config.appToken.empty()) return;
    _started = true;
    _maskedToken = MaskSecret(config.appToken);
    _environment = config.environment;
}

void SandboxAttributionSdk::TrackEvent(const std::string& eventToken) {
    Json e = Call("TrackEvent");
    e["eventToken"] = eventToken;
    if (!_started) e["result"] = "dropped: not started";
    _log.Append(e);
    if (_started) ++_events;
}

void SandboxAttributionSdk::TrackAdRevenue(const AttributionAdRevenue& r) {
    Json e = Call("TrackAdRevenue");
    e["source"] = r.source;
    e["revenue"] = r.revenue;
    e["currency"] = r.currency;
    e["network"] = r.network;
    e["adUnit"] = r.adUnit;
    e["placement"] = r.placement;
    if (!_started) e["result"] = "dropped: not started";
    _log.Append(e);
    if (_started) _revenue += r.revenue;
}

}  // namespace platform
