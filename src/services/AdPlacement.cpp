/*
 * Turns a placement number into the text sent with each show. Neither switch has a default branch:
 * a number cast from outside the enumeration, such as 9, falls through to the final return and
 * gives an empty string, never a null pointer.
 */
#include "services/AdPlacement.h"

namespace pv {

const char* AdPlacement::Name(Reward placement) {
    switch (placement) {
    case Reward::IAP_Store:
        return "IAP_Store";
    case Reward::Game_Screen:
        return "Game_Screen";
    case Reward::Game_Over:
        return "Game_Over";
    case Reward::Store_Close:
        return "Store_Close";
    case Reward::Turn_Table:
        return "Turn_Table";
    case Reward::Balance_Panel:
        return "Balance_Panel";
    }
    return "";
}

const char* AdPlacement::Name(Interstitital placement) {
    switch (placement) {
    case Interstitital::Level_Start:
        return "Level_Start";
    case Interstitital::Level_Complete:
        return "Level_Complete";
    case Interstitital::Level_Restart:
        return "Level_Restart";
    case Interstitital::TurnTable_Collect:
        return "TurnTable_Collect";
    }
    return "";
}

} // namespace pv
