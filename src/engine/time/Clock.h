#pragma once
// Real time and game time. Game time advances by the frame's real delta times `timeScale` and
// stands still at 0; real ("unscaled") time always advances. A hold stops game time without
// touching the scale the game chose, which applies again when the hold ends:
//
//     clock.SetTimeScale(2);  // the game's own choice
//     clock.SetHeld(true);    // TimeScale() is 0 now
//     clock.SetTimeScale(1);  // kept for later; game time still stands
//     clock.SetHeld(false);   // TimeScale() is 1

#include <cstdint>

namespace pv {

class Clock {
public:
    // Advances both clocks by one frame of `realDelta` seconds (negative deltas count as 0).
    void Advance(double realDelta);

    double RealTime() const { return m_realTime; }
    double Time() const { return m_time; }
    float DeltaTime() const { return static_cast<float>(m_delta); }
    float UnscaledDeltaTime() const { return static_cast<float>(m_unscaledDelta); }
    // The scale in force: 0 while held, else the game's own.
    float TimeScale() const { return m_held ? 0.0f : m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }
    void SetHeld(bool held) { m_held = held; }
    bool Held() const { return m_held; }
    std::uint64_t FrameCount() const { return m_frameCount; }

private:
    double m_realTime = 0;
    double m_time = 0;
    double m_delta = 0;
    double m_unscaledDelta = 0;
    float m_timeScale = 1;
    bool m_held = false;
    std::uint64_t m_frameCount = 0;
};

} // namespace pv
