#include "core/DifficultyRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pv {
namespace {

std::int32_t Clamp32(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

} // namespace

std::array<std::int32_t, 4> DifficultyRules::StarScore(std::int32_t cardCount, std::int32_t difficult,
                                                       std::int32_t id) {
    const std::int64_t c = cardCount;
    const std::int64_t a = 230 * c;
    const std::int64_t b = 100 * static_cast<std::int64_t>(difficult);
    // Half the tiles, rounded down: 2h is the tile count rounded down to an even number.
    const std::int64_t h = c / 2;
    const std::int64_t bonus = id < 10 ? -6000 : 0;
    // Two stars sit halfway in steps of 1.5; that one is worked out in doubles and truncated.
    const double two =
        std::trunc(1.5 * static_cast<double>(b + 300) * static_cast<double>(h) + static_cast<double>(a));
    return {
        Clamp32(static_cast<double>(a + b * h + bonus)),
        Clamp32(two + static_cast<double>(bonus)),
        Clamp32(static_cast<double>(a + 2 * h * (b + 400) + bonus)),
        Clamp32(static_cast<double>(a + 2 * h * (b + 600) + bonus)),
    };
}

} // namespace pv
