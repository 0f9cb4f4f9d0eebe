/*
 * Checks that MoveObject treats toPos as an offset from the starting local position and swings
 * between the two ends. MakeMover sets the fields while the object is inactive, so they are in
 * place when it wakes.
 */
#include <gtest/gtest.h>

#include "game/visuals/MoveObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "support/FieldSetter.h"

using namespace platform;

namespace {

SceneObject& MakeMover(Runtime& rt, const std::string& ease) {
    SceneObject& o = rt.MainScene().CreateObject("Cloud");
    o.SetActive(false);
    o.SetLocalPosition({1, 2, 0});
    auto& move = o.AddBehaviour<MoveObject>();
    EXPECT_TRUE(testsupport::FieldSetter()
                    .Vec3("toPos", {10, -4, 0})
                    .Float("time", 1)
                    .String("ease", ease)
                    .Apply(move)
                    .empty());
    o.SetActive(true);
    return o;
}

void ExpectAt(const SceneObject& o, Vec3 p) {
    EXPECT_NEAR(o.LocalPosition().x, p.x, 1e-3);
    EXPECT_NEAR(o.LocalPosition().y, p.y, 1e-3);
}

TEST(MoveObjectTest, MovesToTheOffsetAndBackForever) {
    Runtime rt;
    SceneObject& o = MakeMover(rt, "Linear");
    rt.Run(1, 0.25f);  // the tween starts on the first frame and steps on it
    // A quarter of the way: 1 + 10 / 4 = 3.5 and 2 - 4 / 4 = 1.
    ExpectAt(o, {3.5f, 1, 0});
    rt.Run(3, 0.25f);
    ExpectAt(o, {11, -2, 0});
    rt.Run(2, 0.25f);
    ExpectAt(o, {6, 0, 0});
    rt.Run(2, 0.25f);
    ExpectAt(o, {1, 2, 0});
    // One second each way is eight frames per round trip; 40 is a multiple of 8, so the object
    // ends at its start.
    rt.Run(40, 0.25f);  // ten more round trips
    ExpectAt(o, {1, 2, 0});
}

TEST(MoveObjectTest, UnknownEaseIsReportedWithTheObjectAndStillMoves) {
    Runtime rt;
    LogCapture log;
    SceneObject& o = MakeMover(rt, "Wobbly");
    rt.Run(4, 0.25f);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Cloud"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "Wobbly"));
    // Checked at the end of the leg, so the test does not pin which ease replaces the unknown one.
    ExpectAt(o, {11, -2, 0});
}

}  // namespace
