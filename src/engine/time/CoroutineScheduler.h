#pragma once
// Runs the routines of every component: resumes them when what they wait for has come, and ends
// them when they are stopped or their owner goes away.

#include "engine/time/Clock.h"
#include "engine/time/Routine.h"

#include <memory>
#include <vector>

namespace pv {

class CoroutineScheduler {
public:
    explicit CoroutineScheduler(const Clock& clock) : m_clock(clock) {}
    ~CoroutineScheduler();
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;

    // Runs the routine's first step at once, up to its first wait.
    RoutineHandle Start(Component* owner, Routine routine);
    // Ends the routine (and the routine it awaits) without running another step. Stopping a routine
    // that already ended is a no-op.
    void Stop(const RoutineHandle& handle);
    void StopAll(Component* owner);

    // Frame pass for frame and game-time waits and predicates.
    void Update();
    // The "end of frame" pass.
    void EndOfFrame();

    std::size_t RunningCount() const;
    // Real seconds until the next routine can resume: 0 when one waits for the next frame, the end
    // of a frame or a condition (those are looked at every frame); infinity when none waits.
    double NextWakeSeconds() const;

    // Used by the awaiters.
    void Suspend(RoutineState& state, WaitKind kind, double seconds, std::function<bool()> predicate);
    bool StartChild(RoutineState& parent, Routine child);

private:
    std::shared_ptr<RoutineState> Register(Component* owner, Routine routine);
    void Step(const std::shared_ptr<RoutineState>& state);
    void Finish(RoutineState& state);
    void StopState(RoutineState& state);
    bool Ready(const RoutineState& state, bool endOfFramePass) const;
    void Pass(bool endOfFramePass);
    void Compact();

    const Clock& m_clock;
    std::vector<std::shared_ptr<RoutineState>> m_routines;
    std::uint64_t m_nextId = 1;
    bool m_inEndOfFrame = false;
    int m_passDepth = 0;
};

} // namespace pv
