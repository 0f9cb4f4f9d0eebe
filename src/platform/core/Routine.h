#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace platform {

struct LifeToken;

// What a suspended routine waits for.
enum class RoutineWait { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until };

// Bookkeeping shared by a routine's coroutine frame, its runner and its handles.
struct RoutineState {
    std::coroutine_handle<> handle;
    std::shared_ptr<LifeToken> owner;
    RoutineWait wait = RoutineWait::None;
    double until = 0;
    long frame = 0;
    std::function<bool()> condition;
    std::exception_ptr error;
    bool finished = false;
};

// A frame-stepped routine: a C++20 coroutine that co_awaits WaitSeconds, WaitRealSeconds,
// NextFrame, EndOfFrame or WaitUntil. Move-only; owns its coroutine until started with
// Behaviour::StartRoutine, which hands it to the runner.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { state->error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(o._handle) { o._handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_handle) _handle.destroy();
            _handle = o._handle;
            o._handle = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    // Hands the coroutine over; the caller becomes responsible for destroying it.
    Handle Release() {
        Handle h = _handle;
        _handle = nullptr;
        return h;
    }

private:
    Handle _handle;
};

// Observes a started routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : _state(std::move(s)) {}
    bool Running() const {
        auto s = _state.lock();
        return s && !s->finished;
    }
    void Stop();

private:
    std::weak_ptr<RoutineState> _state;
};

namespace detail {
template <RoutineWait Kind>
struct TimedAwait {
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
}  // namespace detail

// Game seconds (scaled by the time scale).
detail::TimedAwait<RoutineWait::GameSeconds> WaitSeconds(double seconds);
// Real seconds (not scaled).
detail::TimedAwait<RoutineWait::RealSeconds> WaitRealSeconds(double seconds);
// Resumes on the next frame, after the every-frame calls.
detail::TimedAwait<RoutineWait::NextFrame> NextFrame();
// Resumes at the end of this frame, after tweens and before destruction.
detail::TimedAwait<RoutineWait::EndOfFrame> EndOfFrame();

// Resumes on the first frame on which `condition` holds (checked once per frame).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace platform
