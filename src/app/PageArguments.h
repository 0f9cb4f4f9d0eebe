#pragma once
#include <optional>

#include "app/Options.h"

namespace app {

// The arguments a browser page gives the game (its scripts' window.cashfallArguments and the
// page's ?stress-balls=N): --autoplay, --bot NAME, --seed N, --stress-balls N and --dev-ad-units,
// each with the meaning and the checks the desktop's command line gives it. Read without that
// command line's parser, whose code the page would otherwise download and never run. On a bad
// argument `exitCode` is 2 and one line naming it was printed to standard error.
std::optional<Options> ParsePageArguments(int argc, char** argv, int& exitCode);

}  // namespace app
