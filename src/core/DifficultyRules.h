#pragma once
// The arithmetic of difficulty adjustment, apart from the player data it reads: the star
// thresholds of a level whose number of values was changed.

#include <array>
#include <cstdint>

namespace pv {

class DifficultyRules {
public:
    // The one-, two- and three-star scores and the score of a full progress bar of a level with
    // `cardCount` tiles and `difficult` values. Every threshold is 6000 lower for the first ten
    // levels (`id` below 10). Worked out wide and clamped, so a damaged level cannot wrap them.
    static std::array<std::int32_t, 4> StarScore(std::int32_t cardCount, std::int32_t difficult,
                                                 std::int32_t id);
};

} // namespace pv
