#include "core/SplitSequence.h"

#include <algorithm>

namespace pv {
namespace {

// The settled waves, seen as a complete binary tree `levels` deep visited children first: the
// subtree whose root sits at `depth` (1 = the whole tree) holds this many waves...
std::int64_t WavesBelow(int levels, int depth) {
    return (std::int64_t{1} << (levels - depth + 1)) - 1;
}

// ... and this many splits, as a wave at depth d takes d splits (0 to d-1).
std::int64_t SplitsBelow(int levels, int depth) {
    const int height = levels - depth + 1;
    const std::int64_t nodes = std::int64_t{1} << height;
    return depth * (nodes - 1) + (height - 2) * nodes + 2;
}

} // namespace

std::int64_t SplitSequence::RoundLength(int size) {
    return std::int64_t{size - 2} * (std::int64_t{1} << (size - 1)) + 1;
}

SplitSequence::Change SplitSequence::RoundsChange(int size, std::int64_t splits) {
    const int levels = std::clamp(size, 2, kMaxSize) - 1;
    const std::int64_t rise = std::int64_t{1} << levels;
    const std::int64_t rounds = splits / RoundLength(levels + 1);
    std::int64_t rest = splits % RoundLength(levels + 1);

    // Whole subtrees the walk passes, by the depth of their root: at most two per depth.
    std::array<std::int8_t, kMaxSize + 2> whole{};
    for (int depth = 1; depth < levels; ++depth) {
        const std::int64_t child = SplitsBelow(levels, depth + 1);
        if (rest < child) continue; // inside the first child
        ++whole[static_cast<std::size_t>(depth + 1)];
        rest -= child;
        if (rest < child) continue; // inside the second child
        ++whole[static_cast<std::size_t>(depth + 1)];
        rest -= child;
        break; // both children done: inside this node's own wave
    }

    // atLeast[j]: passed waves that reach counts[j], that is of length j or more. A subtree rooted
    // at depth d holds 2^(i-d) waves of length i for every i from d to levels.
    std::array<std::int64_t, kMaxSize + 2> atLeast; // filled from 1 to levels + 1
    atLeast[static_cast<std::size_t>(levels + 1)] = 0;
    std::int64_t deep = 0;
    for (int j = levels; j >= 1; --j) {
        deep += whole[static_cast<std::size_t>(j)] * WavesBelow(levels, j);
        atLeast[static_cast<std::size_t>(j)] = deep;
    }
    std::int64_t shallowAll = 0; // sum over d < j of whole[d] * 2^(levels-d+1)
    std::int64_t shallowCut = 0; // sum over d < j of whole[d] * 2^(j-d)
    for (int j = 1; j <= levels; ++j) {
        const auto i = static_cast<std::size_t>(j);
        atLeast[i] += shallowAll - shallowCut;
        shallowAll += whole[i] * (std::int64_t{1} << (levels - j + 1));
        shallowCut = 2 * (shallowCut + whole[i]);
    }

    // A wave of length L takes one top tile, leaves one more of each value it passes and two of the
    // value it stops at; a whole round raises every lower count by 2^levels.
    Change change; // filled from 0 to levels, all a size has
    change[0] = -(rounds * (rise - 1) + atLeast[1]);
    for (int j = 1; j <= levels; ++j) {
        const auto i = static_cast<std::size_t>(j);
        change[i] = rounds * rise + 2 * atLeast[i] - atLeast[i + 1];
    }
    // The wave under way, `rest` splits into it.
    if (rest > 0) {
        change[0] -= 1;
        for (std::size_t j = 1; j < static_cast<std::size_t>(rest); ++j)
            change[j] += 1;
        change[static_cast<std::size_t>(rest)] += 2;
    }
    return change;
}

std::int64_t SplitSequence::IntoRound(int size, const std::int32_t* counts) {
    if (size < 2 || size > kMaxSize) return -1;
    const int levels = size - 1;
    std::int64_t splits = 0;
    bool last = false; // a second whole subtree at a depth ends the walk there
    for (int j = 1; j <= size - 2; ++j) {
        const std::int64_t drop = std::int64_t{counts[j]} - counts[j + 1];
        const std::int64_t passed = -drop - (j == size - 2 ? 7 : 0);
        if (passed < 0 || passed > 2 || (last && passed != 0)) return -1;
        last = last || passed == 2;
        splits += passed * SplitsBelow(levels, j + 1);
    }
    return splits;
}

void SplitSequence::CountsAt(int size, std::int32_t tiles, Counts& counts) const {
    const auto n = static_cast<std::size_t>(std::clamp(size, 0, kMaxSize));
    if (tiles >= settled) {
        const Change change = RoundsChange(size, tiles - roundStart);
        for (std::size_t j = 0; j < n; ++j)
            counts[j] = static_cast<std::int32_t>(atRoundStart[j] + change[j]);
        return;
    }
    std::copy(atFirstSpread, atFirstSpread + n, counts.begin());
    const auto splits =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(tiles - firstSpread, 0)), settling.size());
    for (std::size_t i = 0; i < splits; ++i) {
        const char letter = settling[i];
        const auto a = static_cast<std::size_t>(letter >= 'a' ? letter - 'a' : letter - 'A' + 26);
        if (a + 1 >= n) continue; // never in the table; keeps the slots in range
        counts[a] -= 1;
        counts[a + 1] += 2;
    }
}

} // namespace pv
