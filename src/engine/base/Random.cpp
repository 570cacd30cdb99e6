/*
 * Maps draws from one seeded engine onto integer and float ranges; each non-empty range advances
 * the engine, so the order of calls shapes the sequence.
 */
#include "engine/base/Random.h"

#include <algorithm>

namespace pv {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<std::int64_t> dist(minInclusive, static_cast<std::int64_t>(maxExclusive) - 1);
    return static_cast<int>(dist(m_engine));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
    if (maxInclusive == minInclusive) return minInclusive;
    // Draw on a fine integer grid so that both bounds can come out.
    constexpr std::uint32_t kSteps = 1u << 24;
    // The upper bound kSteps is itself drawable, so t can be exactly 0 or exactly 1.
    std::uniform_int_distribution<std::uint32_t> dist(0, kSteps);
    const double t = static_cast<double>(dist(m_engine)) / kSteps;
    return static_cast<float>(minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * t);
}

Random& Random::Shared() {
    // Built on the first call, with the default seed.
    static Random shared;
    return shared;
}

} // namespace pv
