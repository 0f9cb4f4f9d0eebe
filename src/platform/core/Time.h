#pragma once
#include "platform/core/Runtime.h"

namespace platform {

// Frame timing of the current runtime, in seconds.
class Time {
public:
    // This frame's duration in game time (scaled by the time scale).
    static float Delta() { return Runtime::Current().DeltaTime(); }
    // This frame's duration in real time.
    static float UnscaledDelta() { return Runtime::Current().UnscaledDeltaTime(); }
    static float FixedDelta() { return Runtime::Current().FixedDeltaTime(); }
    static float Scale() { return Runtime::Current().TimeScale(); }
    static void SetScale(float s) { Runtime::Current().SetTimeScale(s); }
    // Game time since the runtime started.
    static double Now() { return Runtime::Current().Time(); }
    // Real time since the runtime started.
    static double RealNow() { return Runtime::Current().RealTime(); }
    static long Frame() { return Runtime::Current().FrameCount(); }
};

}  // namespace platform
