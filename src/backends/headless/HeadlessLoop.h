#pragma once
// Runs an engine at a fixed step without a window: a count of frames, a span of time, or until
// something happens. The step is the same every frame, so a run is repeatable to the frame.
//
//     HeadlessLoop loop(engine);      // 1/60 s frames
//     loop.RunSeconds(2.0);           // 120 frames
//     loop.RunUntil([&] { return panel->ActiveSelf(); }, 5.0);

#include <cstdint>
#include <functional>

namespace pv {

class Engine;

class HeadlessLoop {
public:
    explicit HeadlessLoop(Engine& engine, float step = 1.0f / 60.0f);

    void RunFrames(std::uint64_t frames);
    // As many whole frames as fit in `seconds` (a partial last frame counts as one).
    void RunSeconds(double seconds);
    // Frames until the predicate holds (true) or `limitSeconds` have passed (false); checked before
    // every frame.
    bool RunUntil(const std::function<bool()>& predicate, double limitSeconds);

    float Step() const { return m_step; }
    std::uint64_t FramesRun() const { return m_frames; }
    double SecondsRun() const { return static_cast<double>(m_frames) * m_step; }

private:
    std::uint64_t FramesFor(double seconds) const;

    Engine& m_engine;
    float m_step;
    std::uint64_t m_frames = 0;
};

} // namespace pv
