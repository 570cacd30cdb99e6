/*
 * Moves real and game time forward by one frame.
 */
#include "engine/time/Clock.h"

namespace pv {

void Clock::Advance(double realDelta) {
    // Written as a negation so that NaN becomes 0 too.
    if (!(realDelta > 0)) realDelta = 0;
    m_unscaledDelta = realDelta;
    m_delta = realDelta * static_cast<double>(TimeScale());
    m_realTime += m_unscaledDelta;
    m_time += m_delta;
    ++m_frameCount;
}

} // namespace pv
