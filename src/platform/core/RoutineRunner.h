#pragma once
#include <memory>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

// Resumes frame-stepped routines whose waits are over. An error thrown inside a routine is
// caught here and logged; it ends that routine and never the frame loop.
class RoutineRunner {
public:
    ~RoutineRunner();
    // Runs the routine's first step now; owned by `owner` (stopped when it dies).
    RoutineHandle Start(Routine routine, std::shared_ptr<LifeToken> owner);
    void StopOwnedBy(const std::shared_ptr<LifeToken>& owner);
    // Resumes every routine due in the frame phase (time waits, next frame, conditions).
    void StepFrame(double gameTime, double realTime, long frame);
    // Resumes the routines waiting for the end of the frame.
    void StepEndOfFrame();
    size_t Count() const { return _routines.size(); }

private:
    void Resume(const std::shared_ptr<RoutineState>& s);
    void Prune();
    std::vector<std::shared_ptr<RoutineState>> _routines;
};

}  // namespace platform
