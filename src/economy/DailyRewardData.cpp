/*
 * Maps a roll to a daily prize through a table of cumulative bounds, and turns that prize into the
 * reward form the gift lists use.
 */
#include "economy/DailyRewardData.h"

#include <algorithm>

namespace pv {

DailyRewardData DailyRewardData::ForRoll(int r) {
    struct Band {
        int below; // the first roll past the band
        DailyReward type;
        std::int32_t count;
        bool coin;
    };
    // Bounds are exclusive and must rise, because the first one above the roll wins: 24 gives
    // Coin25, 25 gives Coin30, 69 gives Coin70. The last has to stay above 99, the highest clamped
    // roll, so that a band is always found.
    static constexpr Band kBands[] = {
        {25, DailyReward::Coin25, 25, true},       {30, DailyReward::Coin30, 30, true},
        {35, DailyReward::Coin35, 35, true},       {40, DailyReward::Coin40, 40, true},
        {50, DailyReward::Coin50, 50, true},       {70, DailyReward::Coin70, 70, true},
        {80, DailyReward::BackProp, 1, false},     {90, DailyReward::TipProp, 1, false},
        {100, DailyReward::ShuffleProp, 1, false},
    };
    const int roll = std::clamp(r, 0, 99);
    for (const Band& band : kBands)
        if (roll < band.below) return {band.type, band.count, band.coin};
    return {};
}

RewardData DailyRewardData::AsReward() const {
    switch (Type) {
    case DailyReward::BackProp:
        return {RewardIcon::Back, Count};
    case DailyReward::TipProp:
        return {RewardIcon::Tip, Count};
    case DailyReward::ShuffleProp:
        return {RewardIcon::Shuffle, Count};
    default:
        return {RewardIcon::Coin, Count};
    }
}

} // namespace pv
