#pragma once
// Timed sequences as C++20 coroutines. A routine is started by a component and owned by it:
//
//     Routine Blink() {
//         co_await WaitForSeconds(0.5f);   // game time
//         co_await NextFrame();
//         co_await WaitUntil([this] { return ready; });
//         co_await OtherRoutine();         // runs it to its end first
//     }
//     StartCoroutine(Blink());
//
// Stopping a routine, or destroying its owner, ends it at its current suspension point: no further
// step runs, but the locals of the coroutine frame are destroyed normally.

#include "engine/time/CoroutineCompat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace pv {

class Component;
class CoroutineScheduler;
class Routine;

enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, EndOfFrame, Child };

// Book-keeping of one running routine; shared between the scheduler and the handles given out.
struct RoutineState : std::enable_shared_from_this<RoutineState> {
    coro::coroutine_handle<> frame;
    CoroutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::uint64_t id = 0;

    WaitKind wait = WaitKind::None;
    double until = 0;                // GameTime / RealTime deadline
    std::function<bool()> predicate; // Until
    std::uint64_t suspendFrame = 0;  // a wait never ends in the pass in which it began
    bool suspendedAtEndOfFrame = false;
    std::shared_ptr<RoutineState> child; // Child: the routine this one awaits
    std::weak_ptr<RoutineState> parent;  // resumed at once when this one ends

    bool running = false; // inside its own step right now
    bool done = false;    // finished or stopped; the frame is gone or about to go
};

// What StartCoroutine hands back; safe to keep after the routine ended or its owner died.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : m_state(std::move(s)) {}
    bool IsRunning() const {
        auto s = m_state.lock();
        return s && !s->done;
    }
    bool IsValid() const { return !m_state.expired(); }
    std::shared_ptr<RoutineState> State() const { return m_state.lock(); }
    explicit operator bool() const { return IsRunning(); }

private:
    std::weak_ptr<RoutineState> m_state;
};

class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_frame(h) {}
    Routine(Routine&& o) noexcept : m_frame(o.m_frame) { o.m_frame = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(m_frame); }
    // Hands the frame over to the scheduler (which then owns it).
    Handle Release() {
        Handle h = m_frame;
        m_frame = {};
        return h;
    }

    // `co_await routine` inside another routine: starts it for the same owner and waits for its end.
    struct ChildAwaiter {
        Routine* child;
        bool await_ready() const noexcept { return !child->Valid(); }
        bool await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() & { return ChildAwaiter{this}; }
    ChildAwaiter operator co_await() && { return ChildAwaiter{this}; }

private:
    Handle m_frame;
};

// --- what a routine can wait for ---------------------------------------------------------------

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Game time: stands still while the time scale is 0.
inline WaitAwaiter WaitForSeconds(float seconds) {
    return {WaitKind::GameTime, seconds, {}};
}
inline WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {WaitKind::RealTime, seconds, {}};
}
inline WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
// After the frame has been drawn, before deferred destroys.
inline WaitAwaiter WaitForEndOfFrame() {
    return {WaitKind::EndOfFrame, 0, {}};
}
namespace detail {
inline WaitAwaiter Until(std::function<bool()> predicate) {
    return {WaitKind::Until, 0, std::move(predicate)};
}
} // namespace detail

// Checked once a frame from the next frame on.
//
// g++ 12 destroys a lambda written inside a `co_await` expression twice, which is harmless only when
// its captures have trivial destructors. So a predicate written inline may capture references,
// `this` and plain values, but one that captures a shared_ptr, a string or a handle must be named
// first:
//     auto gone = [handle] { return !handle.IsRunning(); };
//     co_await WaitUntil(gone);
// The check below turns the mistake into a compile error on every compiler.
template <class F> WaitAwaiter WaitUntil(F&& predicate) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "name a predicate whose captures have destructors before awaiting it (g++ 12 "
                  "destroys such lambdas twice)");
    return detail::Until(std::function<bool()>(std::forward<F>(predicate)));
}
template <class F> WaitAwaiter WaitWhile(F&& predicate) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "name a predicate whose captures have destructors before awaiting it (g++ 12 "
                  "destroys such lambdas twice)");
    return detail::Until([p = std::function<bool()>(std::forward<F>(predicate))] { return !p(); });
}
// Waits until another, separately started routine has ended.
inline WaitAwaiter WaitFor(const RoutineHandle& handle) {
    return detail::Until([handle] { return !handle.IsRunning(); });
}

} // namespace pv
