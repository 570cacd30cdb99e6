#pragma once
// A won level whose rewards are not all stored yet. The win is written here first, in one
// preference write, before any of its other writes; the level result, the next level, the coins
// and the star progress follow one by one. A game killed in between finds the record at its next
// start and stores what is still missing, so a win is never lost and never paid twice.
//
// Stored as one compact JSON object under GameController::PendingWinStr; an empty string (or no
// key) means no win is pending.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

struct LevelWinRecord {
    std::int32_t Level = 0;
    std::int32_t Star = 0;
    std::int32_t Score = 0;
    bool IsOldLevel = false;
    // Stars the win adds to the level's best, which go toward the next star gift.
    std::int32_t AddStarNum = 0;
    // The player's coins and gift stars before the win paid out: equal values at the next start
    // mean the completion screen never paid them.
    std::int32_t Money = 0;
    std::int32_t CurStarNum = 0;
    // The cash balance before the win paid its bonus, as the decimal's text; empty when the
    // record does not say (the bonus is then not paid at the next start).
    std::string Balance;

    std::string ToJson() const;
    // None for text that is not a record this game wrote.
    static std::optional<LevelWinRecord> FromJson(std::string_view text);
};

} // namespace pv
