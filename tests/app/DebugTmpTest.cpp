/*
 * Loads the game scene on an emptied save folder, plays 200 frames at 60 per second and prints the
 * position and velocity of each ball every 20 frames. The only check is that the scene loads.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "app/SceneLoader.h"
#include "game/field/Ball.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/save/SaveStore.h"
TEST(DebugTmp, Balls) {
    platform::Runtime rt;
    std::filesystem::remove_all("/tmp/dbgsave");
    rt.SetSaveStore(std::make_unique<platform::SaveStore>("/tmp/dbgsave"));
    std::string err;
    auto* root = app::SceneLoader::Load("scenes/Game", err);
    ASSERT_TRUE(root) << err;
    for (int f = 0; f < 200; ++f) {
        rt.Frame(1.0f / 60);
        if (f % 20 == 0)
            for (auto* b : root->GetBehavioursInChildren<Ball>()) {
                auto p = b->Object().Position();
                // A ball without a body is printed with zero velocity.
                auto v = b->body() ? b->body()->Velocity() : platform::Vec3{};
                printf("f%d ball %s pos %.2f %.2f %.2f vel %.2f %.2f\n", f, b->Object().PathName().c_str(), p.x, p.y, p.z, v.x, v.y);
            }
    }
}
