#pragma once
// Where an advertisement is shown. The name goes to the mediation service with every show, for
// its reports; it changes nothing in the game.

#include <cstdint>

namespace pv {

class AdPlacement {
public:
    enum class Reward : std::int32_t {
        IAP_Store = 0,
        Game_Screen = 1,
        Game_Over = 2,
        Store_Close = 3,
        Turn_Table = 4,
        Balance_Panel = 5,
    };
    enum class Interstitital : std::int32_t {
        Level_Start = 0,
        Level_Complete = 1,
        Level_Restart = 2,
        TurnTable_Collect = 3,
    };

    // The member's own name, "Level_Complete" for Level_Complete.
    static const char* Name(Reward placement);
    static const char* Name(Interstitital placement);
};

} // namespace pv
