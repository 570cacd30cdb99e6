#pragma once
// The board. For now it holds the rule that makes a level's tile values; the board component
// itself grows around it.

#include <cstdint>
#include <optional>
#include <vector>

namespace pv {

class CardController {
public:
    // The value pool of a level with `total` tiles and `size` distinct values (1..size), in
    // descending order before shuffling. It is built by splitting tiles of the highest value, so
    // the whole pool merges back into a few tiles of value `size`. Starts the search at `offset`
    // (the board passes 0). Answers nothing, with one log line, when no pool can be made; the
    // caller knows which level asked and names it.
    static std::optional<std::vector<std::int32_t>> ResolveLevel(int total, int size, int offset);

    // Beyond this many tiles a level is not a level but a damaged file; refusing keeps the split
    // loop and the pool's memory bounded.
    static constexpr int kMaxPoolTiles = 1 << 16;
};

} // namespace pv
