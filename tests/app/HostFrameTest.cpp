#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostFrame.h"
#include "app/InputScript.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

namespace {

struct FrameProbe : platform::Behaviour {
    std::vector<std::string>* log = nullptr;
    void OnFrame() override { log->push_back(platform::Input::PointerDown() ? "frame, pressed" : "frame"); }
};

// Inside one frame: the script's due events reach the frame, the sound is mixed for the frame
// just run, and the drawing shows it; an event due after the frame's end waits for a later frame.
TEST(HostFrameTest, ScriptFrameSoundAndDrawingComeInThatOrder) {
    platform::Runtime rt;
    std::vector<std::string> log;
    rt.MainScene().CreateObject("probe").AddBehaviour<FrameProbe>().log = &log;
    std::string error;
    auto script = app::InputScript::Parse("0.02 down 10 10\n", "test script", error);
    ASSERT_TRUE(script) << error;

    app::HostFrame step;
    step.script = &*script;
    step.mixAudio = [&](float seconds) {
        log.push_back("sound for frame " + std::to_string(rt.FrameCount()) + (seconds > 0 ? "" : " of no time"));
    };
    step.draw = [&] { log.push_back("draw"); };
    const float dt = 1.0f / 60;
    EXPECT_GE(step.Step(rt, 1.0 / 60, dt), 0.0);
    EXPECT_GE(step.Step(rt, 2.0 / 60, dt), 0.0);
    EXPECT_EQ(log, (std::vector<std::string>{"frame", "sound for frame 1", "draw", "frame, pressed", "sound for frame 2",
                                             "draw"}));
}

}  // namespace
