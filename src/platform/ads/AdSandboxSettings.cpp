/*
 * Reads the ad sandbox's settings from a JSON resource over the defaults already held in the
 * struct. Load fetches the resource and hands it to Read, which looks each key up in a table of
 * readers. A reader checks one value and either stores it through a reference to its field or
 * returns the wording that completes the warning. A rejected value therefore leaves its field as
 * it was and does not stop the fields after it from being read.
 */
#include "platform/ads/AdSandboxSettings.h"

#include <cmath>
#include <functional>
#include <map>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace platform {

namespace {
using Json = nlohmann::ordered_json;

// A reader takes a value or says what it should have been.
using Reader = std::function<const char*(const Json&)>;

Reader Seconds(float& out) {
    return [&out](const Json& v) -> const char* {
        // NaN makes both range comparisons false, so the finite test is needed to reject it.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 3600)
            return "a number of seconds from 0 to 3600";
        out = v.get<float>();
        return nullptr;
    };
}
Reader Share(float& out) {
    return [&out](const Json& v) -> const char* {
        // The range test is written as a negated "inside" check so that NaN, for which every
        // comparison is false, is refused without a separate test.
        if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1)) return "a number from 0 to 1";
        out = v.get<float>();
        return nullptr;
    };
}
Reader Dollars(double& out) {
    return [&out](const Json& v) -> const char* {
        if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1000)) return "US dollars from 0 to 1000";
        out = v.get<double>();
        return nullptr;
    };
}
Reader Flag(bool& out) {
    return [&out](const Json& v) -> const char* {
        if (!v.is_boolean()) return "true or false";
        out = v.get<bool>();
        return nullptr;
    };
}
Reader Name(std::string& out) {
    return [&out](const Json& v) -> const char* {
        if (!v.is_string() || v.get<std::string>().size() > 200) return "a string of at most 200 characters";
        out = v.get<std::string>();
        return nullptr;
    };
}
}  // namespace

void AdSandboxSettings::Read(const Json& json, const std::string& file) {
    if (!json.is_object()) {
        Log::Warning(file + ": the ad sandbox settings must be a JSON object; using the defaults");
        return;
    }
    // The readers hold references to this object's fields, so the table must not outlive the call.
    // useDevelopmentAdUnits is left out: a data file that sets it gets the unknown-field warning
    // and cannot switch development ad units on.
    const std::map<std::string, Reader> fields = {
        {"initDelaySeconds", Seconds(initDelaySeconds)},
        {"loadDelaySeconds", Seconds(loadDelaySeconds)},
        {"fillRate", Share(fillRate)},
        {"failDisplay", Flag(failDisplay)},
        {"autoCloseSeconds", Seconds(autoCloseSeconds)},
        {"revenuePerImpression", Dollars(revenuePerImpression)},
        {"networkName", Name(networkName)},
        {"placement", Name(placement)},
        {"interstitialAdUnitId", Name(interstitialAdUnitId)},
        {"rewardedAdUnitId", Name(rewardedAdUnitId)},
        {"bannerAdUnitId", Name(bannerAdUnitId)},
    };
    for (auto it = json.begin(); it != json.end(); ++it) {
        auto field = fields.find(it.key());
        if (field == fields.end()) {
            Log::Warning(file + ": unknown field \"" + it.key() + "\" of the ad sandbox settings; ignored");
            continue;
        }
        // A null return means the value was stored. With "fillRate": 1.5 the Share reader returns
        // "a number from 0 to 1", the warning is logged and fillRate stays 1.
        if (const char* expected = field->second(it.value()))
            Log::Warning(file + ": field \"" + it.key() + "\" must be " + expected + "; keeping " + it.key() + "'s default");
    }
}

void AdSandboxSettings::Load() {
    std::string error;
    auto json = Resources::LoadJson(kResource, &error);
    if (!json) {
        // A missing result with an empty error text keeps the defaults without a warning.
        if (!error.empty()) Log::Warning(std::string(kResource) + ".json: " + error + "; the ad sandbox uses its defaults");
        return;
    }
    Read(*json, std::string(kResource) + ".json");
}

std::string AdSandboxSettings::DevelopmentAdUnitId(AdFormat format) const {
    // This check comes first so that the identifiers, which have non-empty defaults, stay hidden
    // until the run asks for them.
    if (!useDevelopmentAdUnits) return "";
    switch (format) {
        case AdFormat::Interstitial: return interstitialAdUnitId;
        case AdFormat::Rewarded: return rewardedAdUnitId;
        case AdFormat::Banner: return bannerAdUnitId;
    }
    return "";
}

}  // namespace platform
