#pragma once
#include <string>

namespace platform {

// How the local ad sandbox answers. Times are real seconds.
struct AdSandboxSettings {
    float initDelaySeconds = 0.5f;      // from InitializeSdk to the initialised event
    float loadDelaySeconds = 1.0f;      // from a load (once initialised) to a ready interstitial
    bool failDisplay = false;           // every interstitial show fails with the display-failed event
    float autoCloseSeconds = 0;         // > 0: a shown test ad closes by itself after this long
    double revenuePerImpression = 0.0125;  // US dollars per shown ad
    std::string networkName = "Sandbox Network";
    std::string placement = "sandbox";
};

}  // namespace platform
