#pragma once
// Where a tile is in its life on the board. Only Active tiles settle under the finger; a taken
// tile stays MoveToMerge for as long as it sits in the tray.

#include <cstdint>

namespace pv {

enum class CardState : std::int32_t {
    Born = 0,        // just made or just placed; waits for the board to settle
    Active = 1,      // settled on the board
    Shuffle = 2,     // flying to a new place during a shuffle
    MoveToMerge = 3, // taken: on its way to the tray, or in it
};

} // namespace pv
