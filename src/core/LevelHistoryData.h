#pragma once
// The snapshot of an unfinished level: the tiles of every board group, the tray and the score.
// The board and the tray rebuild a level from it only when all of it is fit to build; a damaged
// snapshot starts the level fresh instead of half-building it.

#include "core/CardData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pv {

struct LevelHistoryData {
    // Entry i holds the tiles of board group i in the group's order; an emptied group stays as an
    // empty list so the entries line up with the layers.
    std::vector<std::vector<CardData>> CardGroupList;
    std::vector<std::int32_t> MergeCardValueList; // tray values, left to right
    std::int32_t Score = 0;
    std::int32_t Level = 0;

    // Empty when the board can be rebuilt from CardGroupList, else the first problem found.
    std::string ValidateBoard() const;
    // Empty when the tray can be refilled from MergeCardValueList, else the first problem found.
    std::string ValidateTray() const;

    // More groups than any level has layers, or more tiles than a pool can hold, is a damaged
    // snapshot, not a big level.
    static constexpr std::size_t kMaxGroups = 256;
    static constexpr std::size_t kMaxTiles = 1 << 16;
    static constexpr std::size_t kTraySlots = 7;
};

} // namespace pv
