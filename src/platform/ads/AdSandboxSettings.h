#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

enum class AdFormat { Interstitial, Rewarded, Banner };

// How the local ad sandbox answers. Times are real seconds. A developer changes them in the data
// file kResource ("AdSandbox.json" under the assets) without compiling.
struct AdSandboxSettings {
    static constexpr const char* kResource = "AdSandbox";

    float initDelaySeconds = 0.5f;      // from InitializeSdk to the initialised event
    float loadDelaySeconds = 1.0f;      // from a load (once initialised) to its answer
    float fillRate = 1;                 // share of interstitial loads that get an ad (0..1); the rest get no fill
    bool failDisplay = false;           // every interstitial show fails with the display-failed event
    float autoCloseSeconds = 0;         // > 0: a shown test ad closes by itself after this long
    double revenuePerImpression = 0.0125;  // US dollars per shown ad
    std::string networkName = "Sandbox Network";
    std::string placement = "sandbox";
    // The ad-unit identifiers of a development run; the game gets them only when the run asks
    // for them (useDevelopmentAdUnits, set by the host's --dev-ad-units in a development build).
    std::string interstitialAdUnitId = "sandbox-interstitial";
    std::string rewardedAdUnitId = "sandbox-rewarded";
    std::string bannerAdUnitId = "sandbox-banner";
    bool useDevelopmentAdUnits = false;

    // Takes the fields that `json` (read from `file`) sets. A field of the wrong type, out of its
    // range or unknown is logged as a warning naming the file and the field, and changes nothing.
    void Read(const nlohmann::ordered_json& json, const std::string& file);
    // Read from the resource kResource; a missing or broken file keeps the values above.
    void Load();
    // The development ad unit of `format`, or "" unless useDevelopmentAdUnits.
    std::string DevelopmentAdUnitId(AdFormat format) const;
};

}  // namespace platform
