#pragma once
// One sector of the spin wheel: what it grants (a prop or coins), how much, and by how much a
// watched advertisement multiplies it. The window's template sets all eight, in wheel order.

#include <cstdint>

namespace pv {

enum class TurntableType : std::int32_t {
    BackProp = 0,
    Coins20 = 1,
    TipProp = 2,
    Coins40 = 3,
    ShuffleProp = 4,
    Coins60 = 5,
    Coins80 = 6,
    Money = 7,
};

// The member's own name ("Coins40"); "Unknown" for a value that is none of them.
const char* TurntableTypeName(TurntableType type);

enum class PlateState : std::int32_t {
    None = 0,
    Rotate = 1,
    End = 2,
};

struct TurntableItemData {
    TurntableType type = TurntableType::Coins20;
    std::int32_t count = 0;
    std::int32_t rate = 1;
};

} // namespace pv
