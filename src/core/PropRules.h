#pragma once
// The rules of the hint and shuffle props, apart from their timing: which values the hint tries,
// and how the shuffle deals the board's places out again.

#include "core/CardData.h"
#include "engine/base/Random.h"

#include <cstdint>
#include <vector>

namespace pv {

class PropRules {
public:
    // The values the hint tries, in order, for a tray of `tray` (slot 0 first) in a level of
    // `difficult` values. First the value that would complete a pair with its left neighbour one
    // higher (counted from the right), twice; else the leftmost tile's value once. Then every tray
    // value the board can still hold (at most `difficult`), from the right. Empty for an empty tray.
    static std::vector<std::int32_t> TipValueList(const std::vector<std::int32_t>& tray,
                                                  std::int32_t difficult);

    // The places the board's tiles move to, one per tile: `top` holds the places of the highest
    // layer that has tiles, `rest` those of all lower layers in layer order. Each top place is first
    // swapped with a lower place of another value (any lower place when all share its value), so
    // the top tiles mostly go down; then both lists are shuffled. The answer is `rest` followed by
    // `top`, to be handed to the tiles in layer order.
    static std::vector<CardData> ShuffleRecords(std::vector<CardData> top, std::vector<CardData> rest,
                                                Random& random = Random::Shared());
};

} // namespace pv
