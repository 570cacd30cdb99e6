#pragma once
// Stateless pseudo-random numbers for the painters and the synthesiser: the same (seed, index) gives
// the same number on every machine and standard library, so generated files are byte-identical from
// run to run and do not depend on the order in which worker threads make them.

#include <cstdint>

namespace pv::assets {

// SplitMix64's finaliser over seed and index.
constexpr std::uint64_t Hash64(std::uint64_t seed, std::uint64_t index) {
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + index + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [0, 1).
constexpr float Hash01(std::uint64_t seed, std::uint64_t index) {
    return static_cast<float>(Hash64(seed, index) >> 40) / static_cast<float>(1ull << 24);
}

// A small sequence of such numbers: Next() walks the index.
class HashSequence {
public:
    explicit constexpr HashSequence(std::uint64_t seed) : m_seed(seed) {}
    float Next() { return Hash01(m_seed, m_index++); }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint64_t m_seed;
    std::uint64_t m_index = 0;
};

} // namespace pv::assets
