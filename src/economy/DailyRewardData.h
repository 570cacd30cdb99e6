#pragma once
// The prize of the daily gift: coins or one prop, drawn once each time the daily window opens.
// The three gifts the player picks from only choose which box opens.

#include "economy/RewardData.h"

#include <cstdint>
#include <optional>

namespace pv {

enum class DailyReward : std::int32_t {
    Coin25 = 0,
    Coin30 = 1,
    Coin35 = 2,
    Coin40 = 3,
    Coin50 = 4,
    Coin70 = 5,
    BackProp = 6,
    TipProp = 7,
    ShuffleProp = 8,
};

struct DailyRewardData {
    DailyReward Type = DailyReward::Coin25;
    std::int32_t Count = 25;
    bool IsCoin = true;

    // The prize for a roll of 0 to 99: a quarter 25 coins, a fifth 70, the props a tenth each.
    // Rolls outside that range are read as the nearest end.
    static DailyRewardData ForRoll(int r);
    // The prize as a reward of the gift lists: coins, or the prop it names.
    RewardData AsReward() const;
};

} // namespace pv
