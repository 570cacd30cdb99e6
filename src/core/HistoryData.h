#pragma once
// The undo record of one taken tile: where it came from, what it showed, where it went in the
// tray and what the whole tray held right after it landed (before any merge). Undo rebuilds the
// tray from MergeCardList, so merges that followed are taken back with the tile.

#include <cstdint>
#include <vector>

namespace pv {

struct HistoryData {
    float X = 0.0f; // board position, tile units
    float Y = 0.0f;
    std::int32_t GroupIndex = 0;
    std::int32_t Value = 0;
    std::int32_t InsertIndex = 0;
    std::vector<std::int32_t> MergeCardList; // tray values left to right, the new tile included

    bool operator==(const HistoryData&) const = default;
};

} // namespace pv
