/*
 * Runs coroutines on a Host behaviour and checks when they resume. StartRoutine runs a routine up
 * to its first co_await at once; each later step needs the runtime's loop, which the tests drive
 * with Run for frames or RunSeconds for time. Expected counts therefore include that immediate
 * first step.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Lifecycle.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

using namespace platform;

namespace {

struct Host : Behaviour {
    std::vector<std::string> steps;
    Routine Waits() {
        steps.push_back("start");
        co_await NextFrame();
        steps.push_back("next");
        co_await WaitSeconds(0.5);
        steps.push_back("game");
        co_await WaitRealSeconds(0.5);
        steps.push_back("real");
        co_await EndOfFrame();
        steps.push_back("end");
    }
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
    // The routine never ends by itself, and n is held by reference, so the caller's variable must
    // outlive it.
    Routine Counter(int& n) {
        for (;;) {
            ++n;
            co_await NextFrame();
        }
    }
};

TEST(RoutineTest, WaitsForFramesGameAndRealSeconds) {
    Runtime rt;
    auto& h = rt.MainScene().CreateObject("h").AddBehaviour<Host>();
    // At half speed the 0.5 s game wait lasts 1 s of real time: 0.9 s isn't enough, 1.1 s is.
    rt.SetTimeScale(0.5f);
    h.StartRoutine(h.Waits());
    EXPECT_EQ(h.steps, std::vector<std::string>{"start"});  // the first step runs at once
    rt.Run(1);
    EXPECT_EQ(h.steps.size(), 2u);
    rt.RunSeconds(0.9f);  // 0.45 s of game time: not yet
    EXPECT_EQ(h.steps.size(), 2u);
    rt.RunSeconds(0.2f);
    EXPECT_EQ(h.steps.size(), 3u);
    rt.RunSeconds(0.55f);  // real seconds ignore the time scale
    EXPECT_EQ(h.steps, (std::vector<std::string>{"start", "next", "game", "real", "end"}));
}

TEST(RoutineTest, ErrorIsLoggedAndTheLoopGoesOn) {
    Runtime rt;
    LogCapture log;
    auto& h = rt.MainScene().CreateObject("h").AddBehaviour<Host>();
    int n = 0;
    h.StartRoutine(h.Throws());
    h.StartRoutine(h.Counter(n));
    rt.Run(3);
    EXPECT_TRUE(log.Has(LogLevel::Error, "boom"));
    // One step at the start and one in each of three frames, unhindered by the other routine's
    // error.
    EXPECT_EQ(n, 4);
}

TEST(RoutineTest, StopsWithItsObject) {
    Runtime rt;
    auto& h = rt.MainScene().CreateObject("h").AddBehaviour<Host>();
    int n = 0;
    h.StartRoutine(h.Counter(n));
    rt.Run(2);
    Destroy(h.Object());  // at the end of the next frame, which still resumes the routine once
    rt.Run(3);
    // 1 at the start, 2 from Run(2), 1 in the frame that destroys the object.
    EXPECT_EQ(n, 4);
}

Routine AwaitTween(Tween t, bool& done) {
    co_await t.WaitForCompletion();
    done = true;
}

TEST(RoutineTest, WaitsForATweenToComplete) {
    Runtime rt;
    auto& h = rt.MainScene().CreateObject("h").AddBehaviour<Host>();
    bool done = false;
    h.StartRoutine(AwaitTween(Tween::Scale(h.Object(), {2, 2, 2}, 0.3f), done));
    rt.RunSeconds(0.2f);
    EXPECT_FALSE(done);
    // 0.35 s in all, past the tween's 0.3 s.
    rt.RunSeconds(0.15f);
    EXPECT_TRUE(done);
}

}  // namespace
