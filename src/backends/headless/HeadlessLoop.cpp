/*
 * Drives the engine by counting ticks of one fixed length, with time spans first turned into whole
 * frame counts.
 */
#include "backends/headless/HeadlessLoop.h"

#include "engine/scene/Engine.h"

#include <cmath>

namespace pv {

// A zero, negative or NaN step becomes 1/60, which keeps the division in FramesFor meaningful.
HeadlessLoop::HeadlessLoop(Engine& engine, float step)
    : m_engine(engine), m_step(step > 0 ? step : 1.0f / 60.0f) {}

std::uint64_t HeadlessLoop::FramesFor(double seconds) const {
    // The negated test also catches NaN. Otherwise 0.025 s at 1/60 is 1.5 steps and becomes 2
    // frames.
    if (!(seconds > 0)) return 0;
    // Frames are counted, not time summed, so 1 s at 1/60 is exactly 60 frames, never 61.
    return static_cast<std::uint64_t>(std::ceil(seconds / static_cast<double>(m_step) - 1e-6));
}

void HeadlessLoop::RunFrames(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames; ++i) {
        m_engine.Tick(m_step);
        ++m_frames;
    }
}

void HeadlessLoop::RunSeconds(double seconds) {
    RunFrames(FramesFor(seconds));
}

bool HeadlessLoop::RunUntil(const std::function<bool()>& predicate, double limitSeconds) {
    const std::uint64_t limit = FramesFor(limitSeconds);
    for (std::uint64_t i = 0; i < limit; ++i) {
        if (predicate()) return true;
        m_engine.Tick(m_step);
        ++m_frames;
    }
    // Checked once more so that a condition met by the last frame counts, even with a limit of 0
    // frames.
    return predicate();
}

} // namespace pv
