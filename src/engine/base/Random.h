#pragma once
// The game's uniform random source. Integer draws include the lower bound and exclude the upper
// one; float draws include both bounds. Seedable so tests and the scripted driver are repeatable.

#include <cstdint>
#include <random>

namespace pv {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eed'1234ULL) : m_engine(seed) {}

    void Seed(std::uint64_t seed) { m_engine.seed(seed); }

    // [minInclusive, maxExclusive); answers minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // [minInclusive, maxInclusive]; the bounds may come in either order.
    float Range(float minInclusive, float maxInclusive);
    // [0, 1]
    float Value() { return Range(0.0f, 1.0f); }

    std::mt19937_64& Engine() { return m_engine; }

    // The process-wide source the game draws from (seeded by the program from --seed).
    static Random& Shared();

private:
    std::mt19937_64 m_engine;
};

} // namespace pv
