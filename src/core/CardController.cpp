#include "core/CardController.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

const Logger log{"CardController"};

// 2^exponent rounded to nearest, ties to even. Only 2^-1 is a tie, and it rounds to 0, which is
// what ends the offset search.
std::int64_t PowerOfTwoHalfEven(std::int64_t exponent) {
    // ldexp is the exact power of two that pow(2, exponent) would give, without pow's cost.
    const double x = std::ldexp(1.0, static_cast<int>(std::clamp<std::int64_t>(exponent, -1100, 1100)));
    const double floor = std::floor(x);
    const double rest = x - floor;
    auto result = static_cast<std::int64_t>(floor);
    if (rest > 0.5 || (rest == 0.5 && result % 2 != 0)) ++result;
    return result;
}

// Which count gives up one tile for two of the next lower value: the steepest drop, or the
// fullest count when the steepest drop is at the top, unless the bottom is already crowded.
// The scan selects without branches: its comparisons flip unpredictably from split to split.
int SplitIndex(const std::int32_t* counts, int size) {
    int a = 0;
    std::int32_t bestDrop = 0;
    std::int32_t m = counts[0];
    int b = 0;
    for (int j = 0; j <= size - 2; ++j) {
        const std::int32_t c = counts[j];
        const std::int32_t drop = c - counts[j + 1];
        const bool steeper = drop > bestDrop;
        bestDrop = steeper ? drop : bestDrop;
        a = steeper ? j : a;
        const bool fuller = c >= m;
        m = fuller ? c : m;
        b = fuller ? j : b;
    }
    if (a == 0 && b != 0 && !(b == size - 2 && counts[size - 1] > m + 6)) a = b;
    return a;
}

} // namespace

std::optional<std::vector<std::int32_t>> CardController::ResolveLevel(int total, int size, int offset) {
    // Fewer than two values cannot split, and more values than tiles can never be laid out.
    if (total < 1 || total > kMaxPoolTiles || size < 2 || size > total) {
        log.Error("ResolveLevel refused: no pool of {} tiles with {} values", total, size);
        return std::nullopt;
    }
    const auto k = static_cast<std::int64_t>(std::floor(std::log(total) / std::log(2.0)));
    // Offsets far below k give more than 2^62 top tiles, which always exceed the level; starting
    // past them changes no answer and keeps a wild offset from spinning.
    std::int64_t current = std::max<std::int64_t>(offset, k - 62);

    std::vector<std::int32_t> counts(static_cast<std::size_t>(size));
    for (;; ++current) {
        const std::int64_t first = PowerOfTwoHalfEven(k - current);
        if (first == 0) break;
        if (first + size > total) continue;

        std::fill(counts.begin(), counts.end(), 0);
        counts[0] = static_cast<std::int32_t>(first);
        std::int64_t n = first;
        bool stuck = false;
        while (n < total) {
            if (counts[0] < 2) {
                log.Debug("无解");
                stuck = true;
                break;
            }
            const int a = SplitIndex(counts.data(), size);
            counts[static_cast<std::size_t>(a)] -= 1;
            counts[static_cast<std::size_t>(a) + 1] += 2;
            ++n;
        }
        // A stopped split holds fewer values than the level has tiles; try the next offset.
        if (stuck) continue;

        const bool spread =
            std::any_of(counts.begin() + 1, counts.end(), [&](std::int32_t c) { return c > counts[0]; });
        if (!spread) continue;

        std::vector<std::int32_t> pool;
        pool.reserve(static_cast<std::size_t>(total));
        for (int i = 0; i < size; ++i)
            pool.insert(pool.end(), static_cast<std::size_t>(counts[i]), size - i);
        return pool;
    }
    log.Error("ResolveLevel refused: no pool of {} tiles with {} values from offset {}", total, size, offset);
    return std::nullopt;
}

} // namespace pv
