#include "app/BalanceComparison.h"
#include "app/BalanceSimulator.h"
#include "app/Host.h"
#include "app/Options.h"
#include "app/PageArguments.h"
#include "platform/core/Shell.h"

namespace {

// A build made for a page runs the game and nothing else: it reads the page's few arguments, and
// the command line's parser and the balance simulator stay out of its download (the branch not
// taken is never instantiated, so nothing of it is linked).
template <bool kPageOnly>
int Run(int argc, char** argv) {
    int code = 0;
    if constexpr (kPageOnly) {
        auto options = app::ParsePageArguments(argc, argv, code);
        if (!options) return code;
        return app::Host(std::move(*options)).Run();
    } else {
        auto options = app::ParseOptions(argc, argv, code);
        if (!options) return code;
        if (options->simulateLevels > 0 && options->bot == "all") return app::BalanceComparison(std::move(*options)).Run();
        if (options->simulateLevels > 0) return app::BalanceSimulator(std::move(*options)).Run();
        return app::Host(std::move(*options)).Run();
    }
}

}  // namespace

int main(int argc, char** argv) { return Run<platform::Shell::kPageOnly>(argc, argv); }
