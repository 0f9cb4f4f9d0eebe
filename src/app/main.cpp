/*
 * Turns the command line into options and runs one of three modes, whose result becomes the exit
 * code.
 */
#include "app/BalanceComparison.h"
#include "app/BalanceSimulator.h"
#include "app/Host.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    int code = 0;
    auto options = app::ParseOptions(argc, argv, code);
    if (!options) return code;
    // Tested first, because the next condition holds here too.
    if (options->simulateLevels > 0 && options->bot == "all") return app::BalanceComparison(std::move(*options)).Run();
    if (options->simulateLevels > 0) return app::BalanceSimulator(std::move(*options)).Run();
    return app::Host(std::move(*options)).Run();
}
