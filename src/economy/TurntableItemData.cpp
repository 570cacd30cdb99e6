/*
 * Maps a prize type to its enumerator's spelling, as a string literal the caller must not free.
 */
#include "economy/TurntableItemData.h"

namespace pv {

const char* TurntableTypeName(TurntableType type) {
    switch (type) {
    case TurntableType::BackProp:
        return "BackProp";
    case TurntableType::Coins20:
        return "Coins20";
    case TurntableType::TipProp:
        return "TipProp";
    case TurntableType::Coins40:
        return "Coins40";
    case TurntableType::ShuffleProp:
        return "ShuffleProp";
    case TurntableType::Coins60:
        return "Coins60";
    case TurntableType::Coins80:
        return "Coins80";
    case TurntableType::Money:
        return "Money";
    }
    // The switch has no default, so compilers can warn when a new enumerator lacks a case.
    return "Unknown";
}

} // namespace pv
