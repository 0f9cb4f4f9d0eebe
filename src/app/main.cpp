#include "app/Host.h"
#include "app/Options.h"
#ifdef __EMSCRIPTEN__
#include "app/PageArguments.h"
#else
#include "app/BalanceComparison.h"
#include "app/BalanceSimulator.h"
#endif

int main(int argc, char** argv) {
    int code = 0;
#ifdef __EMSCRIPTEN__
    // A page runs the game and nothing else: the command line's parser and the balance simulator
    // stay out of its download.
    auto options = app::ParsePageArguments(argc, argv, code);
    if (!options) return code;
#else
    auto options = app::ParseOptions(argc, argv, code);
    if (!options) return code;
    if (options->simulateLevels > 0 && options->bot == "all") return app::BalanceComparison(std::move(*options)).Run();
    if (options->simulateLevels > 0) return app::BalanceSimulator(std::move(*options)).Run();
#endif
    return app::Host(std::move(*options)).Run();
}
