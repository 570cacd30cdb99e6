#pragma once
// The snapshot of an unfinished level: the tiles of every board group, the tray and the score.
// It is kept as one compact JSON text in the preference store and read back when the level is
// loaded again. Reading is strict, and a snapshot is checked against the level it would resume
// before a single tile is built from it: a damaged one starts the level fresh instead of
// half-building it.
//
//     std::string text = data.ToJson();
//     LevelHistoryResult read = LevelHistoryData::FromJson(text);
//     if (read && read.Data->Validate(level).empty()) ... resume ...

#include "core/CardData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class GameLevel;
struct LevelHistoryResult;

struct LevelHistoryData {
    // Entry i holds the tiles of board group i in the group's order; an emptied group stays as an
    // empty list so the entries line up with the layers.
    std::vector<std::vector<CardData>> CardGroupList;
    std::vector<std::int32_t> MergeCardValueList; // tray values, left to right
    std::int32_t Score = 0;
    std::int32_t Level = 0;

    // {"CardGroupList":[[{"X":..,"Y":..,"GroupIndex":..,"IsCover":true|false,"Value":..}]],
    //  "MergeCardValueList":[..],"Score":..,"Level":..} on one line, keys in that order.
    std::string ToJson() const;
    // Exactly that shape: every key present, numbers where numbers belong (whole ones for the
    // integers), true or false for IsCover. Anything else gives no snapshot and the reason.
    static LevelHistoryResult FromJson(std::string_view text);

    // Empty when the board can be rebuilt from CardGroupList, else the first problem found.
    std::string ValidateBoard() const;
    // Empty when the tray can be refilled from MergeCardValueList, else the first problem found.
    std::string ValidateTray() const;
    // Everything above, and that the snapshot is a position of `level` a play can reach and go on
    // from: one group per layer, every tile on a place of its own layer with no two on one place,
    // tiles left on the board, a settled tray (sorted, not full) and a score a play can make.
    std::string Validate(const GameLevel& level) const;

    // More groups than any level has layers, or more tiles than a pool can hold, is a damaged
    // snapshot, not a big level.
    static constexpr std::size_t kMaxGroups = 256;
    static constexpr std::size_t kMaxTiles = 1 << 16;
    static constexpr std::size_t kTraySlots = 7;
    // The highest value a tile can show a label for; no level comes near it.
    static constexpr std::int32_t kMaxValue = 63;
    // Far more than any play scores per tile, however often it undoes and takes again.
    static constexpr std::int64_t kMaxScorePerTile = 100000;
    // A snapshot of kMaxTiles tiles fits in well under this.
    static constexpr std::size_t kMaxTextSize = 8u << 20;
};

// Either a snapshot or the reason there is none; never both.
struct LevelHistoryResult {
    std::optional<LevelHistoryData> Data;
    std::string Error;

    explicit operator bool() const { return Data.has_value(); }
};

} // namespace pv
