/*
 * Checks how argument lists become app::Options and how input script text becomes timed input
 * events. The option tests go through one helper, which builds an argv, runs either the command
 * line's parser or the page's, and captures what it prints to stderr. The parser hands back its
 * result twice, as an optional and as an exit code, and the tests check both: options with code 0,
 * or nothing with code 2 and one line of error. The script tests need no helper, since
 * InputScript::Parse takes text and returns its error in a string.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/InputScript.h"
#include "app/Options.h"
#include "app/PageArguments.h"

namespace {

using Parser = std::optional<app::Options> (*)(int, char**, int&);

// Parses `args` with `parser` (the command line's by default); `error` gets what it printed.
std::optional<app::Options> Parse(std::vector<std::string> args, int& code, Parser parser = app::ParseOptions,
                                  std::string* error = nullptr) {
    // The program name takes slot 0, as in a real argv. It goes in before the pointers are
    // collected, because inserting moves the strings and would leave earlier pointers stale.
    args.insert(args.begin(), "cashfall");
    // These pointers lead into the strings of args, a by-value copy that lives until the helper
    // returns. No null follows the last entry, so the count passed along is what bounds the array.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    auto o = parser(static_cast<int>(argv.size()), argv.data(), code);
    std::string err = ::testing::internal::GetCapturedStderr();
    // Exit code 2 marks a refusal, and its message must hold exactly one newline: neither silence
    // nor a second line passes.
    if (!o && code == 2) {
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    if (error) *error = err;
    return o;
}

TEST(Options, FlagsAreReadAndFramesFollowSecondsOrTheHeadlessDefault) {
    int code = -1;
    auto o = Parse({"--headless", "--seed", "42", "--seconds", "2", "--scene", "demo", "--save-dir", "/tmp"}, code);
    ASSERT_TRUE(o);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->seed, 42u);
    // Two seconds at 60 frames a second make 120 frames.
    EXPECT_EQ(o->FrameLimit(), 120);
    EXPECT_TRUE(o->sceneGiven);
    auto d = Parse({"--headless"}, code);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->FrameLimit(), app::Options::kDefaultHeadlessFrames);
    EXPECT_FALSE(d->sceneGiven);
    EXPECT_EQ(d->scene, "scenes/Game");
    EXPECT_FALSE(d->keepRunningUnfocused);
    // With neither a length nor --headless there is no frame limit at all, which nullopt stands
    // for.
    EXPECT_EQ(Parse({}, code)->FrameLimit(), std::nullopt);
    EXPECT_TRUE(Parse({"--keep-running-unfocused"}, code)->keepRunningUnfocused);
    // The same simulator options are refused in the next test when --simulate-levels is absent.
    auto sim = Parse({"--simulate-levels", "2", "--simulate-minutes", "5", "--tuning", CASHFALL_ASSET_DIR "/PlayerData.json",
                      "--balance-dir", ".", "--simulate-draw"},
                     code);
    ASSERT_TRUE(sim);
    EXPECT_TRUE(sim->simulateDraw);
    EXPECT_EQ(Parse({"--headless", "--stress-balls", "250"}, code)->stressBalls, 250);
    EXPECT_EQ(d->stressBalls, 0);
    // The picture keeps the phone's 540 x 960 unless --size gives another shape.
    EXPECT_EQ(d->screenWidth, 540);
    EXPECT_EQ(d->screenHeight, 960);
    auto tall = Parse({"--headless", "--size", "412x915"}, code);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->screenWidth, 412);
    EXPECT_EQ(tall->screenHeight, 915);
}

TEST(Options, BadFlagsGiveOneLineAndExitCodeTwo) {
    // Some rows fail only in combination or by range: --seconds is accepted alone but not beside
    // --frames, 1e400 is too large for a double, and 99999999999 is too large for a 32-bit int.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--frames", "ten"},
        {"--frames", "0"},
        {"--frames", "5", "--seconds", "1"},
        {"--seed", "-3"},
        {"--input-script", "/no/such/file"},
        {"--save-dir", ""},
        {"--screenshot", "shot.bmp"},
        {"--report", "/no/such/folder/r.json"},
        {"--seconds", "nan"},
        {"--seconds", "-nan"},
        {"--seconds", "inf"},
        {"--seconds", "1e400"},
        {"--simulate-levels", "1", "--simulate-minutes", "nan"},
        {"--simulate-levels", "1", "--simulate-minutes", "infinity"},
        // Simulator options without the simulator would silently start the window.
        {"--simulate-minutes", "5"},
        {"--tuning", CASHFALL_ASSET_DIR "/PlayerData.json"},
        {"--balance-dir", "."},
        {"--simulate-draw"},
        {"--stress-balls", "0"},
        {"--stress-balls", "many"},
        {"--stress-balls", "1000000"},
        {"--size", "540"},
        {"--size", "540x"},
        {"--size", "x960"},
        {"--size", "540x960x2"},
        {"--size", "-540x960"},
        {"--size", "63x960"},
        {"--size", "540x8193"},
        {"--size", "99999999999x960"},
        {"--size", "540 x 960"},
    };
    for (const auto& args : bad) {
        // Starting at -1 proves that the parser itself wrote the 2, rather than leaving an earlier
        // value in place.
        int code = -1;
        EXPECT_FALSE(Parse(args, code)) << args[0];
        EXPECT_EQ(code, 2) << args[0];
    }
}

// A page's arguments mean what the command line makes of the same words, and what it refuses is
// refused with one line that names the argument.
TEST(Options, PageArgumentsReadAsTheCommandLineReadsThem) {
    // The largest accepted values sit here, and their successors are in the refused list below:
    // 100000 against 100001 balls, and seed 4294967295, the top of 32 unsigned bits, against
    // 4294967296. --bot may also come before --autoplay, so whether the pair is complete can't be
    // judged until the whole list is read.
    const std::vector<std::vector<std::string>> good = {
        {},
        {"--autoplay"},
        {"--autoplay", "--bot", "greedy"},
        {"--bot", "saver", "--autoplay"},
        {"--stress-balls", "250"},
        {"--stress-balls", "100000", "--seed", "4294967295"},
        {"--seed", "0", "--autoplay", "--bot", "value", "--stress-balls", "1"},
        {"--dev-ad-units"},
    };
    for (const auto& args : good) {
        int code = -1, pageCode = -1;
        // The command line's result serves as the expected value, so a changed default needs no
        // edit here as long as both parsers share it.
        auto want = Parse(args, code);
        auto got = Parse(args, pageCode, app::ParsePageArguments);
        ASSERT_TRUE(want && got) << testing::PrintToString(args);
        EXPECT_EQ(pageCode, 0);
        EXPECT_EQ(got->autoplay, want->autoplay);
        EXPECT_EQ(got->bot, want->bot);
        EXPECT_EQ(got->seed, want->seed);
        EXPECT_EQ(got->stressBalls, want->stressBalls);
        EXPECT_EQ(got->devAdUnits, want->devAdUnits);
        EXPECT_EQ(got->FrameLimit(), std::nullopt);
        EXPECT_FALSE(got->headless);
        EXPECT_EQ(got->scene, want->scene);
    }
    // The last two rows are flags the command line knows but a page refuses. "--bot value" fails
    // for want of --autoplay, not for the bot's name, which a good row above uses.
    const struct {
        std::vector<std::string> args;
        const char* named;
    } bad[] = {
        {{"--stress-balls", "0"}, "--stress-balls"},
        {{"--stress-balls", "100001"}, "--stress-balls"},
        {{"--stress-balls", "25x"}, "--stress-balls"},
        {{"--stress-balls"}, "--stress-balls"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--autoplay", "--bot", "all"}, "--bot"},
        {{"--autoplay", "--bot", "nobody"}, "--bot"},
        {{"--bot", "value"}, "--bot"},
        {{"--headless"}, "--headless"},
        {{"--simulate-levels", "3"}, "--simulate-levels"},
    };
    for (const auto& c : bad) {
        int code = -1;
        std::string error;
        EXPECT_FALSE(Parse(c.args, code, app::ParsePageArguments, &error)) << c.named;
        EXPECT_EQ(code, 2) << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST(InputScript, ParsesEventsAndDeliversThemWhenDue) {
    std::string error;
    // The header, the blank line and the trailing "# press" yield no entries, so six lines of text
    // give four events.
    auto s = app::InputScript::Parse("# header\n0.0 move 1 2\n0.02 down 10 20  # press\n\n0.05 key_down B\n0.05 key_up Space\n", "t", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->Entries().size(), 4u);
    EXPECT_EQ(s->Entries()[1].event.type, platform::InputEvent::Type::PointerDown);
    EXPECT_EQ(s->Entries()[1].event.position, (platform::Vec2{10, 20}));
    EXPECT_EQ(s->Entries()[3].event.key, platform::Key::Space);
    platform::InputState in;
    // Each step pushes what is due by the given time, then BeginFrame makes it readable. At 1/60
    // (about 0.017) only the move at 0.0 is due; at 2/60 (0.033) the press at 0.02 follows; at
    // 4/60 (0.067) both key events at 0.05 arrive together and end the script.
    s->PushDue(1.0 / 60, in);
    in.BeginFrame();
    EXPECT_EQ(in.FrameEvents().size(), 1u);
    s->PushDue(2.0 / 60, in);
    in.BeginFrame();
    EXPECT_TRUE(in.PointerDown());
    s->PushDue(4.0 / 60, in);
    in.BeginFrame();
    EXPECT_TRUE(in.KeyDown(platform::Key::B));
    EXPECT_TRUE(s->Finished());
    // A recorded line reads back as the same event.
    auto again = app::InputScript::Parse(app::InputScript::Format(0.5, s->Entries()[1].event), "r", error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Entries()[0].event.position, (platform::Vec2{10, 20}));
}

TEST(InputScript, ErrorsNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.1 down 5\n", "line 1: down needs a position"},
        {"0.1 up 1 2\nx move 1 2\n", "line 2: bad time"},
        {"0.2 up 1 2\n0.1 up 1 2\n", "line 2: time goes backwards"},
        {"0.1 tap 1 2\n", "line 1: unknown event"},
        {"0.1 key_down F13\n", "line 1: unknown key"},
        {"0.1 up 1 2 3\n", "line 1: unexpected"},
        {"inf key_down M\n", "line 1: time \"inf\" is beyond"},
        {"0.5 move 1 1\n1e100 up 1 2\n", "line 2: time \"1e100\" is beyond"},
        {"nan up 1 2\n", "line 1: bad time \"nan\""},
    };
    for (auto [text, fragment] : cases) {
        std::string error;
        EXPECT_FALSE(app::InputScript::Parse(text, "s.txt", error)) << text;
        EXPECT_NE(error.find(fragment), std::string::npos) << error;
        // The name passed as the second argument has to appear in the message too, so an error
        // leads back to its script.
        EXPECT_NE(error.find("s.txt"), std::string::npos) << error;
    }
}

}  // namespace
