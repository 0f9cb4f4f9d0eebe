/*
 * Checks the tween helpers against a Runtime whose clock the tests advance by hand. Kill ends a
 * playing tween but only lets go of a paused one, so the tests keep a second handle to the same
 * tween and look at both handles afterwards.
 */
#include <gtest/gtest.h>

#include "game/visuals/TweenUtils.h"
#include "platform/core/Runtime.h"
#include "platform/render/Material.h"

using namespace platform;

namespace {

TEST(TweenUtilsTest, KillStopsAPlayingTweenAndForgetsAPausedOne) {
    Runtime rt;
    float v = 0;
    auto make = [&] { return Tween::To([&] { return v; }, [&](float x) { v = x; }, 1, 1); };

    // Copies of a handle share one tween, so watch shows what became of the tween itself.
    Tween playing = make(), watch = playing;
    TweenUtils::Kill(playing);
    EXPECT_FALSE(playing.IsActive());
    EXPECT_FALSE(watch.IsActive());

    Tween paused = make();
    watch = paused;
    paused.Pause();
    TweenUtils::Kill(paused);
    EXPECT_FALSE(paused.IsActive());  // the handle is cleared
    EXPECT_TRUE(watch.IsActive());    // the tween lives on
    watch.Play();
    // The tween lasts 1 s; 1.1 s carries it past its end.
    rt.RunSeconds(1.1f);
    EXPECT_EQ(v, 1);

    Tween empty;
    TweenUtils::Kill(empty);  // nothing to do
    EXPECT_FALSE(empty.IsActive());
}

TEST(TweenUtilsTest, SequenceKillAndKillAndNew) {
    Runtime rt;
    int calls = 0;
    Sequence seq = Sequence::Create();
    seq.AppendInterval(0.5f).AppendCallback([&] { ++calls; });
    Sequence old = seq;
    Sequence fresh = TweenUtils::KillAndNew(seq);
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(seq.IsActive());
    EXPECT_EQ(seq.Core(), fresh.Core());
    EXPECT_NE(seq.Core(), old.Core());
    // The killed sequence was due to call back at 0.5 s, so a full second proves it gone.
    rt.RunSeconds(1);
    EXPECT_EQ(calls, 0);

    Sequence paused = Sequence::Create();
    paused.AppendInterval(1);
    Sequence watch = paused;
    paused.Pause();
    TweenUtils::Kill(paused);
    EXPECT_FALSE(paused.IsActive());
    EXPECT_TRUE(watch.IsActive());
}

TEST(TweenUtilsTest, EmissionTweensFromThePresentColourEvenWithACallerUpdate) {
    Runtime rt;
    Material m;
    TweenUtils::SetEmmisionColor(m, {0.2f, 0, 0, 1});
    EXPECT_EQ(TweenUtils::GetEmmisionColor(m), (Color{0.2f, 0, 0, 1}));
    EXPECT_EQ(m.GetColor("_EmissionColor"), (Color{0.2f, 0, 0, 1}));

    int updates = 0;
    TweenUtils::DOEmmison(m, {1, 0.5f, 0, 1}, 1).SetEase(Ease::Linear).OnUpdate([&] { ++updates; });
    rt.Run(2, 0.25f);
    Color c = TweenUtils::GetEmmisionColor(m);
    // Two frames of 0.25 s are half the tween: red is 0.2 + 0.8 * 0.5 = 0.6, green 0.5 * 0.5 =
    // 0.25.
    EXPECT_NEAR(c.r, 0.6f, 1e-4);
    EXPECT_NEAR(c.g, 0.25f, 1e-4);
    rt.Run(3, 0.25f);
    EXPECT_EQ(TweenUtils::GetEmmisionColor(m), (Color{1, 0.5f, 0, 1}));
    // Five frames ran, but the tween ended on the fourth.
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(m.MainColor(), Color::White());  // the main colour is left alone
}

}  // namespace
