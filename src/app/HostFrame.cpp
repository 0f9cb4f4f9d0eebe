/*
 * Runs one frame through whichever parts the host has set, skipping null ones.
 */
#include "app/HostFrame.h"

#include "app/AutoplayBot.h"
#include "app/InputScript.h"
#include "app/StressBalls.h"
#include "platform/core/Runtime.h"
#include "platform/core/Shell.h"

namespace app {

double HostFrame::Step(platform::Runtime& runtime, double scriptTime, float dt) {
    if (script) script->PushDue(scriptTime, runtime.Inputs());
    if (bot) bot->BeforeFrame();
    // Started after the script and bot, so their cost stays out of the returned time.
    const double start = platform::Shell::ThreadCpuMs();
    if (stress) stress->BeforeFrame();
    runtime.Frame(dt);
    if (mixAudio) mixAudio(dt);
    if (draw) draw();
    return platform::Shell::ThreadCpuMs() - start;
}

}  // namespace app
