#pragma once
// Handing rewards to the player: props to their counts, coins through UpdateMoney, so every
// change event (the prop buttons, the coin counters) follows. Also the kept record of gifts that
// were given but not yet collected.
//
//     RewardGrant::Grant({{RewardIcon::Tip, 1}, {RewardIcon::Coin, 30}});   // one hint, 30 coins
//
// Pending gifts: a gift the game owes the player (the star gift) is written here before anything
// it replaces is taken away, and leaves only when it is collected; a gift window closed without
// collecting leaves it for the next collect or the next start. Each gift has an id of its own, so
// recording the same gift twice (a win finished again after a stop) keeps one.

#include "economy/RewardData.h"

#include <string>
#include <vector>

namespace pv {

class RewardGrant {
public:
    // The preference key of the pending gifts; empty text means none.
    static constexpr const char* PendingGiftStr = "PendingGiftStr";

    struct Gift {
        std::string Id;
        std::vector<RewardData> Rewards;
    };

    // Adds every entry in order: Back, Tip and Shuffle to their prop counts, Coin as coins.
    // Entries of no count (or a negative one) and unknown kinds add nothing.
    static void Grant(const std::vector<RewardData>& rewards);

    // The gifts still owed, oldest first. A damaged record reads as none (with one log line).
    static std::vector<Gift> Pending();
    // Every reward still owed, in the order the gifts were given.
    static std::vector<RewardData> PendingRewards();
    // Records a gift as owed; an id already recorded changes nothing.
    static void AddPending(const std::string& id, const std::vector<RewardData>& rewards);
    // The gifts of these ids are collected; any other stays owed.
    static void RemovePending(const std::vector<std::string>& ids);

    // The text of a reward list as stored, and back; none for text this game did not write.
    static std::string ToJson(const std::vector<Gift>& gifts);
    static std::vector<Gift> FromJson(const std::string& text, bool& damaged);
};

} // namespace pv
