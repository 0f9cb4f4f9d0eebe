/*
 * Reads the page's arguments into Options without throwing on bad input. Refusal walks the
 * arguments once, filling the options as it goes, and returns the reason for the first one it
 * cannot accept. ParsePageArguments passes that reason to Finish, which drops the half-filled
 * options if there is one.
 */
#include "app/PageArguments.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/AutoplayPolicy.h"
#include "game/economy/AdKeysXXX.h"

namespace app {

namespace {

// A whole number from `low` to `high`, all of `text`.
template <class Number>
bool ReadNumber(std::string_view text, Number low, Number high, Number& out) {
    // from_chars skips no spaces and takes no plus sign, and it stops at the first character that
    // does not fit. The end check therefore refuses "12a", and `out` keeps its old value on any
    // failure.
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

// Why the arguments cannot be read (empty: they were, into `o`).
std::string Refusal(int argc, char** argv, Options& o) {
    bool botGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--autoplay") {
            o.autoplay = true;
            continue;
        }
        if (flag == "--dev-ad-units") {
            if (!AdKeysXXX::DevelopmentBuild()) return "--dev-ad-units: not available in a release build";
            o.devAdUnits = true;
            continue;
        }
        if (flag != "--bot" && flag != "--seed" && flag != "--stress-balls")
            return std::string(flag) + ": not an argument the page takes (--autoplay, --bot, --seed, --stress-balls, --dev-ad-units)";
        if (i + 1 >= argc) return std::string(flag) + ": needs a value";
        // Takes the next argument as the value whatever it looks like, and moves the index past it
        // so that it is not read as a flag.
        const std::string_view value = argv[++i];
        if (flag == "--bot") {
            const auto& names = AutoplayPolicy::Names();
            if (std::find(names.begin(), names.end(), value) == names.end())
                return "--bot: " + std::string(value) + " is not a policy of the bot";
            o.bot = std::string(value);
            botGiven = true;
        } else if (flag == "--seed") {
            if (!ReadNumber<std::uint32_t>(value, 0, UINT32_MAX, o.seed))
                return "--seed: " + std::string(value) + " is not a whole number from 0 to " + std::to_string(UINT32_MAX);
        } else if (!ReadNumber(value, 1, 100000, o.stressBalls)) {
            return "--stress-balls: " + std::string(value) + " is not a whole number from 1 to 100000";
        }
    }
    // Checked after the loop so that --bot may come before or after --autoplay.
    if (botGiven && !o.autoplay) return "--bot: picks the player of --autoplay, which is not given";
    return {};
}

}  // namespace

std::optional<Options> ParsePageArguments(int argc, char** argv, int& exitCode) {
    Options o;
    const std::string why = Refusal(argc, argv, o);
    return Finish(std::move(o), why, exitCode);
}

}  // namespace app
