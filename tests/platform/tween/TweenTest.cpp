/*
 * Runs tweens and sequences on a Runtime whose clock moves when a test calls RunSeconds, then
 * compares the driven values with those worked out for that moment. Tweens write either to a scene
 * object or through a setter lambda, and the callbacks count or log into locals of the test. The
 * handles kept by the tests show whether a tween still plays or has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Lifecycle.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

using namespace platform;

namespace {

class TweenTest : public ::testing::Test {
protected:
    // Must stay above obj: members are initialised in order of declaration, and obj is created in
    // this runtime's scene.
    Runtime rt;
    SceneObject& obj = rt.MainScene().CreateObject("o");
};

TEST_F(TweenTest, EaseCurvesHitTheirEnds) {
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutBack, Ease::InBack, Ease::OutBounce,
                   Ease::Default}) {
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-5) << static_cast<int>(e);
        EXPECT_NEAR(EaseValue(e, 1), 1, 1e-5) << static_cast<int>(e);
    }
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);   // overshoots
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);    // pulls back first
    bool known = true;
    EXPECT_EQ(EaseFromName("OutBack"), Ease::OutBack);
    // An unknown name falls back to Default, so the flag is the way to tell it from a name that
    // was found.
    EXPECT_EQ(EaseFromName("Wobbly", &known), Ease::Default);
    EXPECT_FALSE(known);
}

TEST_F(TweenTest, MoveReachesItsEndAndCallsBackOnce) {
    int completes = 0, updates = 0;
    Tween t = Tween::LocalMove(obj, {4, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnUpdate([&] {
        ++updates;
    });
    // Half of the 0.5 s has passed on a linear curve, so x is half of 4.
    rt.RunSeconds(0.25f, 0.05f);
    EXPECT_NEAR(obj.LocalPosition().x, 2.0f, 0.05f);
    EXPECT_TRUE(t.IsPlaying());
    rt.RunSeconds(0.5f, 0.05f);
    EXPECT_FLOAT_EQ(obj.LocalPosition().x, 4.0f);
    EXPECT_EQ(completes, 1);
    // 0.5 s in steps of 0.05 s makes at least ten updates.
    EXPECT_GE(updates, 10);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RelativeMoveAndStartValuesAppliedAtOnce) {
    obj.SetLocalPosition({1, 1, 0});
    // The end value is an offset from the start: (1, 1) plus (2, 0) ends at (3, 1). Taken as
    // absolute it would end at (2, 0).
    Tween::LocalMove(obj, {2, 0, 0}, 0.2f).SetRelative();
    float seen = -1;
    Tween::FromTo([&](float v) { seen = v; }, 5.0f, 6.0f, 1.0f);
    // No frame has run yet: FromTo hands its start value to the setter when it is created.
    EXPECT_FLOAT_EQ(seen, 5.0f);
    rt.RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(obj.LocalPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(obj.LocalPosition().y, 1.0f);
}

TEST_F(TweenTest, SequenceAppendJoinIntervalCallbackKeepsLeftoverTime) {
    std::vector<std::string> events;
    float a = 0, b = 0;
    Sequence s = Sequence::Create();
    s.Append(Tween::To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.1f).SetEase(Ease::Linear))
        .Join(Tween::To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.2f).SetEase(Ease::Linear))
        .AppendInterval(0.1f)
        .AppendCallback([&] { events.push_back("cb"); });
    s.OnComplete([&] { events.push_back("done"); });
    // At 0.15 s the first tween, 0.1 s long, is done and the joined one is at 0.15 / 0.2 = 0.75.
    // The interval starts after the longer of the two, at 0.2, and ends at 0.3.
    rt.RunSeconds(0.15f, 0.05f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 0.75f, 1e-4);  // joined: started with the first, not after it
    EXPECT_TRUE(events.empty());
    rt.RunSeconds(0.1f, 0.05f);  // t = 0.25: inside the interval
    EXPECT_TRUE(events.empty());
    rt.RunSeconds(0.1f, 0.05f);  // t = 0.35: the callback at 0.3 has run, then completion
    EXPECT_EQ(events, (std::vector<std::string>{"cb", "done"}));
}

TEST_F(TweenTest, PunchReturnsToTheStartAndYoyoLoopsForever) {
    obj.SetLocalScale({1, 1, 1});
    Tween::PunchScale(obj, {0.5f, 0.5f, 0.5f}, 0.3f, 5, 1);
    rt.RunSeconds(0.05f, 0.01f);
    EXPECT_NE(obj.LocalScale().x, 1.0f);
    rt.RunSeconds(0.3f, 0.01f);
    EXPECT_FLOAT_EQ(obj.LocalScale().x, 1.0f);

    float v = 0;
    Tween yoyo = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    // One and a half loops of 0.5 s: up to 1, then half way back to 0.5. A step of 0.05 s moves v
    // by 0.1, hence the wide tolerance.
    rt.RunSeconds(0.75f, 0.05f);
    EXPECT_NEAR(v, 0.5f, 0.06f);  // on the way back
    rt.RunSeconds(10.0f, 0.05f);
    EXPECT_TRUE(yoyo.IsPlaying());
}

TEST_F(TweenTest, CompleteKillAndADestroyedTarget) {
    int completes = 0;
    Tween t = Tween::LocalMove(obj, {5, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    // Jumps to the end value and calls OnComplete at once, with no frame run.
    t.Complete();
    EXPECT_FLOAT_EQ(obj.LocalPosition().x, 5.0f);
    EXPECT_EQ(completes, 1);

    Tween k = Tween::LocalMove(obj, {0, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    rt.RunSeconds(0.1f);
    // Kill leaves the object where it is and skips OnComplete, so the count stays at 1 from the
    // tween above.
    k.Kill();
    float x = obj.LocalPosition().x;
    rt.RunSeconds(1.0f);
    EXPECT_EQ(obj.LocalPosition().x, x);
    EXPECT_EQ(completes, 1);

    SceneObject& doomed = rt.MainScene().CreateObject("doomed");
    Tween d = Tween::Scale(doomed, {3, 3, 3}, 0.5f);
    DestroyImmediate(doomed);
    rt.RunSeconds(0.2f);  // would touch freed memory if it did not end
    EXPECT_FALSE(d.IsActive());
}

TEST_F(TweenTest, DelayedCallRunsInRealTimeByDefault) {
    bool called = false;
    // Scaled time stands still from here, so the call can come only if the delay counts unscaled
    // time.
    rt.SetTimeScale(0);
    Tween::DelayedCall(0.2f, [&] { called = true; });
    rt.RunSeconds(0.25f);
    EXPECT_TRUE(called);
}

}  // namespace
