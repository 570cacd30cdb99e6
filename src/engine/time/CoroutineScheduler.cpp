/*
 * Drives coroutine frames from their first step to their destruction. Start registers a routine
 * and steps it until it awaits something; the awaiter then calls back into Suspend or StartChild,
 * which note the wait in the shared RoutineState. Update and EndOfFrame run a pass that asks Ready
 * about the registered states and resumes the ready ones through Step. Finish destroys a frame,
 * and Compact drops finished states once the outermost pass is over.
 */
#include "engine/time/CoroutineScheduler.h"

#include "engine/base/Log.h"
#include "engine/scene/Component.h"

#include <algorithm>
#include <limits>

namespace pv {
namespace {
constexpr Logger kLog{"Coroutine"};

RoutineState& StateOf(Routine::Handle h) {
    return *h.promise().state;
}
} // namespace

// --- Routine -----------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() noexcept {
    // Returning normally sends the coroutine on to its final suspend point, so the exception
    // doesn't escape from resume() in Step.
    kLog.Error("a routine threw; it is ended");
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_frame) m_frame.destroy();
        m_frame = o.m_frame;
        // Clearing the source leaves one owner, so the frame isn't destroyed twice.
        o.m_frame = {};
    }
    return *this;
}

Routine::~Routine() {
    // A routine that was made but never started is simply dropped.
    if (m_frame) m_frame.destroy();
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
    RoutineState& state = StateOf(parent);
    // Answering false resumes the parent at once instead of leaving it suspended.
    if (!state.scheduler) return false;
    return state.scheduler->StartChild(state, std::move(*child));
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineState& state = StateOf(h);
    if (state.scheduler) state.scheduler->Suspend(state, kind, seconds, std::move(predicate));
}

// --- CoroutineScheduler ------------------------------------------------------------------------

CoroutineScheduler::~CoroutineScheduler() {
    for (auto& s : m_routines)
        StopState(*s);
}

std::shared_ptr<RoutineState> CoroutineScheduler::Register(Component* owner, Routine routine) {
    if (!routine.Valid()) return nullptr;
    Routine::Handle h = routine.Release();
    std::shared_ptr<RoutineState> state = h.promise().state;
    // From here on the state holds the frame, and Finish destroys it.
    state->frame = h;
    state->scheduler = this;
    state->owner = owner;
    state->id = m_nextId++;
    m_routines.push_back(state);
    return state;
}

RoutineHandle CoroutineScheduler::Start(Component* owner, Routine routine) {
    auto state = Register(owner, std::move(routine));
    if (!state) {
        kLog.Debug("StartCoroutine with an empty routine ignored");
        return {};
    }
    Step(state);
    return RoutineHandle(state);
}

bool CoroutineScheduler::StartChild(RoutineState& parent, Routine child) {
    auto state = Register(parent.owner, std::move(child));
    if (!state) return false;
    // The link up is weak because the parent holds its child strongly; two strong links would keep
    // both states alive forever.
    state->parent = parent.weak_from_this();
    // The parent's wait is still None during this step, so a child that finishes here doesn't make
    // Step resume the parent, which is still inside its own await.
    Step(state);
    if (state->done) return false; // finished within its first step: the parent goes straight on
    parent.wait = WaitKind::Child;
    parent.child = state;
    parent.suspendFrame = m_clock.FrameCount();
    return true;
}

void CoroutineScheduler::Suspend(RoutineState& state, WaitKind kind, double seconds,
                                 std::function<bool()> predicate) {
    state.wait = kind;
    state.suspendFrame = m_clock.FrameCount();
    // Lets Ready tell a wait begun during the end-of-frame pass from one begun earlier in the same
    // frame.
    state.suspendedAtEndOfFrame = m_inEndOfFrame;
    state.predicate = std::move(predicate);
    if (kind == WaitKind::GameTime) state.until = m_clock.Time() + seconds;
    if (kind == WaitKind::RealTime) state.until = m_clock.RealTime() + seconds;
}

void CoroutineScheduler::Step(const std::shared_ptr<RoutineState>& state) {
    // A coroutine may not be resumed while it is running, for example when its own code triggers
    // another pass.
    if (state->done || state->running) return;
    // Cleared before resuming, since the awaiter reached during resume() sets the next wait.
    state->wait = WaitKind::None;
    state->running = true;
    state->frame.resume();
    state->running = false;
    // The done flag can be set without the coroutine having ended: a routine stopped during its
    // own step is only marked, and this second Finish destroys its frame now that running is
    // false.
    if (state->frame.done() || state->done) {
        Finish(*state);
        // A parent waiting on this routine carries on in the same pass.
        if (auto parent = state->parent.lock();
            parent && !parent->done && parent->wait == WaitKind::Child && parent->child == state) {
            parent->child.reset();
            Step(parent);
        }
    }
}

void CoroutineScheduler::Finish(RoutineState& state) {
    state.done = true;
    state.predicate = nullptr;
    // Destroying a coroutine that isn't suspended is undefined behaviour, so a running one keeps
    // its frame until Step calls again. The handle is emptied to make repeated calls harmless.
    if (state.frame && !state.running) {
        state.frame.destroy();
        state.frame = {};
    }
}

void CoroutineScheduler::StopState(RoutineState& state) {
    // Done with a frame still present means stopped while running; only a state without a frame
    // has nothing left to end.
    if (state.done && !state.frame) return;
    if (auto child = state.child) {
        state.child.reset();
        StopState(*child);
    }
    // A routine that stops itself is marked now and its frame goes when its step returns.
    Finish(state);
}

void CoroutineScheduler::Stop(const RoutineHandle& handle) {
    auto state = handle.State();
    if (!state || state->done) {
        kLog.Debug("StopCoroutine on a routine that is not running ignored");
        return;
    }
    StopState(*state);
}

void CoroutineScheduler::StopAll(Component* owner) {
    // Copy first: stopping never adds routines, but a child may be stopped through its parent.
    auto routines = m_routines;
    for (auto& s : routines)
        if (s->owner == owner && !s->done) StopState(*s);
}

bool CoroutineScheduler::Ready(const RoutineState& s, bool endOfFramePass) const {
    if (s.done || s.running) return false;
    // An owner on its way out (destroyed this frame) runs no further step.
    if (s.owner && (s.owner->IsDestroyed() || (s.owner->GetNode() && s.owner->GetNode()->IsDestroying())))
        return false;
    // A wait begun in frame 7's update resumes in frame 7's end-of-frame pass. One begun during
    // that pass fails both tests (7 < 7 is false) and resumes in frame 8, so a loop of such waits
    // runs once a frame.
    if (endOfFramePass) {
        return s.wait == WaitKind::EndOfFrame &&
               (s.suspendFrame < m_clock.FrameCount() || !s.suspendedAtEndOfFrame);
    }
    // Other waits last at least until the next frame, even with 0 seconds or a condition that
    // already holds.
    if (s.suspendFrame >= m_clock.FrameCount()) return false;
    switch (s.wait) {
    case WaitKind::NextFrame:
        return true;
    case WaitKind::GameTime:
        return m_clock.Time() >= s.until;
    case WaitKind::RealTime:
        return m_clock.RealTime() >= s.until;
    case WaitKind::Until:
        return !s.predicate || s.predicate();
    // A routine waiting on a child is resumed by Step when the child finishes, not by a pass.
    default:
        return false;
    }
}

void CoroutineScheduler::Pass(bool endOfFramePass) {
    ++m_passDepth;
    m_inEndOfFrame = endOfFramePass;
    // Routines started during the pass are appended and already ran their first step.
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count && i < m_routines.size(); ++i) {
        // A copy of the pointer, because a step may start routines and so reallocate the vector.
        std::shared_ptr<RoutineState> s = m_routines[i];
        if (Ready(*s, endOfFramePass)) Step(s);
    }
    m_inEndOfFrame = false;
    --m_passDepth;
    // Erasing in a nested pass would shift the entries under the outer pass's index, which could
    // then skip routines.
    if (m_passDepth == 0) Compact();
}

void CoroutineScheduler::Update() {
    Pass(false);
}
void CoroutineScheduler::EndOfFrame() {
    Pass(true);
}

void CoroutineScheduler::Compact() {
    m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                    [](const std::shared_ptr<RoutineState>& s) { return s->done; }),
                     m_routines.end());
}

std::size_t CoroutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_routines.begin(), m_routines.end(),
                      [](const std::shared_ptr<RoutineState>& s) { return !s->done; }));
}

double CoroutineScheduler::NextWakeSeconds() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& s : m_routines) {
        if (s->done) continue;
        switch (s->wait) {
        case WaitKind::NextFrame:
        case WaitKind::Until:
        case WaitKind::EndOfFrame:
            return 0;
        // Converts game seconds to real ones: with 2 game seconds left, a scale of 2 gives 1 real
        // second and a scale of 0.5 gives 4.
        case WaitKind::GameTime:
            // Game time stands still at a time scale of 0: such a wait needs no frame of its own.
            if (m_clock.TimeScale() > 0)
                next = std::min(next, (s->until - m_clock.Time()) / m_clock.TimeScale());
            break;
        case WaitKind::RealTime:
            next = std::min(next, s->until - m_clock.RealTime());
            break;
        default:
            break; // None: running or just made; Child: its child is in the list too
        }
    }
    // A deadline already passed gives a negative value, raised to 0 here; infinity comes through
    // unchanged.
    return std::max(0.0, next);
}

} // namespace pv
