/*
 * Keeps started routines in a list and resumes each one when its wait is over. Awaiting something
 * writes the kind of wait and its deadline, frame or condition into the shared RoutineState, and
 * the two step methods read it back to decide who is due. Finished routines stay in the list until
 * Prune runs at the end of a step, so indices hold during a walk.
 */
#include "platform/core/RoutineRunner.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Runtime.h"

namespace platform {

namespace {
void Finish(RoutineState& s) {
    // Destroying the frame also drops the promise's share of the state, so callers must hold a
    // shared_ptr of their own. Clearing the handle makes a second Finish harmless.
    if (s.handle) s.handle.destroy();
    s.handle = nullptr;
    s.finished = true;
}
}  // namespace

RoutineRunner::~RoutineRunner() {
    for (auto& s : _routines) Finish(*s);
}

RoutineHandle RoutineRunner::Start(Routine routine, std::shared_ptr<LifeToken> owner) {
    Routine::Handle h = routine.Release();
    // An empty or moved-from Routine yields a handle that reports not running.
    if (!h) return {};
    std::shared_ptr<RoutineState> s = h.promise().state;
    s->handle = h;
    s->owner = std::move(owner);
    _routines.push_back(s);
    Resume(s);
    return RoutineHandle(s);
}

void RoutineRunner::Resume(const std::shared_ptr<RoutineState>& s) {
    // Cleared first, because the routine sets its next wait while it runs inside resume().
    s->wait = RoutineWait::None;
    s->handle.resume();
    if (s->error) {
        try {
            std::rethrow_exception(s->error);
        } catch (const std::exception& e) {
            Log::Error(e.what());
        } catch (...) {
            Log::Error("routine ended with an unknown error");
        }
        s->error = nullptr;
        Finish(*s);
        return;
    }
    // final_suspend keeps a completed coroutine suspended, so done() can be asked here and the
    // frame is still there to destroy.
    if (s->handle.done()) Finish(*s);
}

void RoutineRunner::StopOwnedBy(const std::shared_ptr<LifeToken>& owner) {
    for (auto& s : _routines)
        if (s->owner == owner) Finish(*s);
}

void RoutineRunner::StepFrame(double gameTime, double realTime, long frame) {
    // Routines started while we walk run their first step at once and wait for the next pass.
    size_t n = _routines.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, not a reference: the resumed routine may start another one, and the push_back
        // can reallocate the list.
        std::shared_ptr<RoutineState> s = _routines[i];
        if (s->finished) continue;
        // Checked before the wait, so neither the condition nor the body runs once the owner is
        // gone. A null owner ties the routine to nothing.
        if (s->owner && !s->owner->alive) {
            Finish(*s);
            continue;
        }
        bool due = false;
        switch (s->wait) {
            case RoutineWait::GameSeconds: due = gameTime >= s->until; break;
            case RoutineWait::RealSeconds: due = realTime >= s->until; break;
            // A wait begun in frame 10 is due from frame 11, even if it began before this step ran
            // in frame 10.
            case RoutineWait::NextFrame: due = frame > s->frame; break;
            case RoutineWait::Until: due = s->condition && s->condition(); break;
            case RoutineWait::EndOfFrame:
            case RoutineWait::None: break;
        }
        if (due) Resume(s);
    }
    Prune();
}

void RoutineRunner::StepEndOfFrame() {
    // Each routine is visited once, so one that awaits EndOfFrame again inside its loop resumes in
    // the next frame, not endlessly in this one.
    size_t n = _routines.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineState> s = _routines[i];
        if (s->finished || s->wait != RoutineWait::EndOfFrame) continue;
        if (s->owner && !s->owner->alive) {
            Finish(*s);
            continue;
        }
        Resume(s);
    }
    Prune();
}

void RoutineRunner::Prune() {
    std::erase_if(_routines, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

void RoutineHandle::Stop() {
    if (auto s = _state.lock()) Finish(*s);
}

namespace detail {
template <RoutineWait Kind>
void TimedAwait<Kind>::await_suspend(Routine::Handle h) const {
    RoutineState& s = *h.promise().state;
    Runtime& rt = Runtime::Current();
    s.wait = Kind;
    // Deadlines are absolute: a 2 second wait begun at time 5 is due once the time reaches 7.
    if constexpr (Kind == RoutineWait::GameSeconds) s.until = rt.Time() + amount;
    if constexpr (Kind == RoutineWait::RealSeconds) s.until = rt.RealTime() + amount;
    s.frame = rt.FrameCount();
}
// The body of await_suspend is in this file, so the kinds used elsewhere must be instantiated here
// or they would not link.
template struct TimedAwait<RoutineWait::GameSeconds>;
template struct TimedAwait<RoutineWait::RealSeconds>;
template struct TimedAwait<RoutineWait::NextFrame>;
template struct TimedAwait<RoutineWait::EndOfFrame>;
}  // namespace detail

// A wait of zero still suspends, as await_ready is false, and is due at the next StepFrame.
detail::TimedAwait<RoutineWait::GameSeconds> WaitSeconds(double seconds) { return {seconds}; }
detail::TimedAwait<RoutineWait::RealSeconds> WaitRealSeconds(double seconds) { return {seconds}; }
detail::TimedAwait<RoutineWait::NextFrame> NextFrame() { return {0}; }
detail::TimedAwait<RoutineWait::EndOfFrame> EndOfFrame() { return {0}; }

void WaitUntil::await_suspend(Routine::Handle h) const {
    RoutineState& s = *h.promise().state;
    s.wait = RoutineWait::Until;
    // Copied into the state, since that is where StepFrame looks for it.
    s.condition = condition;
}

}  // namespace platform
