#pragma once
// The kind and amount of a reward the player is granted (a prop, or coins). The shop also opens
// on a kind, to offer that prop.

#include <cstdint>

namespace pv {

enum class RewardIcon : std::int32_t {
    Back = 0,
    Tip = 1,
    Shuffle = 2,
    Coin = 3,
};

struct RewardData {
    RewardIcon Type = RewardIcon::Coin;
    std::int32_t Count = 0;
};

} // namespace pv
