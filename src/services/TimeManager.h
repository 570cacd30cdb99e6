#pragma once
// Delayed calls and repeating timers that outlive scene loads: they run on the TimeManager's own
// node, which survives every scene switch, so a call started by a window still happens after the
// window is gone.
//
//     auto handle = TimeManager::Instance().WaitForAction(0.3f, [] { ... });   // game time
//     TimeManager::Instance().StopWait(handle);                                // never runs
//     TimeManager::Instance().StartTimer(1.0f, TimerCallback::Of(this, &Clock::Tick), 0);
//
// Delayed calls count game time (they stand still while the time scale is 0); repeating timers
// count real time, so a paused game does not pause them.

#include "engine/time/Routine.h"
#include "services/Delegate.h"
#include "services/SceneSingleton.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace pv {

using TimerCallback = Delegate<void()>;

// One repeating timer.
struct TimeItem {
    float intervalTime = 0; // seconds between firings
    int useNum = 0;         // firings so far
    int totalNum = 0;       // firings allowed; 0 or less: without end
    TimerCallback callback;
    double startTime = 0; // real time at which the current period began
};

class TimeManager : public SceneSingleton<TimeManager> {
public:
    using WaitHandle = RoutineHandle;

    // Runs `callback` once, `time` seconds of game time from now, and never before the next frame.
    WaitHandle WaitForAction(float time, std::function<void()> callback);
    // Runs `callback` once at the end of the `frame`-th frame from now (this frame counts as the
    // first); with 0 it runs at once, inside this call, and the handle is empty.
    WaitHandle WaitForFrameAction(unsigned frame, std::function<void()> callback);
    // Cancels the delayed call (its callback never runs) and clears the handle.
    void StopWait(WaitHandle& handle);

    // Fires `callback` every `time` seconds of real time, `num` times (0 or less: until cleared).
    // A callback that already has a running timer keeps that timer as it is.
    void StartTimer(float time, TimerCallback callback, int num);
    // Takes the first timer with this callback out at the end of the next timer pass (it still
    // fires in that pass when it is due).
    void Clear(const TimerCallback& callback);
    void ClearAll();

    void Update() override;

    // Running timers, in the order they were started.
    const std::vector<std::shared_ptr<TimeItem>>& Items() const { return items; }

private:
    static Routine AfterSeconds(float seconds, std::function<void()> callback);
    static Routine AfterFrames(unsigned frames, std::function<void()> callback);
    static double Now();
    bool IsLeaving(const TimeItem& item) const;

    std::vector<std::shared_ptr<TimeItem>> items;
    std::vector<std::shared_ptr<TimeItem>> m_delete; // leave `items` at the end of the pass
};

} // namespace pv
