#pragma once
// The result screen laid over the game screen when a level ends. For now it keeps what the level
// session handed it, and nothing more: the win and loss pages come with the screen itself.

#include "engine/scene/Component.h"

#include <cstdint>

namespace pv {

class CompletePanel : public Component {
public:
    // On a win the next level, on a loss the lost one.
    std::int32_t Level = 0;
    std::int32_t PassLevelStarNum = 0;
    bool IsPlayOldLevel = false;
    std::int32_t AddStarNum = 0;
    bool IsSuccess = false;
    // How many levels have ended into this panel.
    int CompleteCount = 0;

    // The game screen has started: the panel waits hidden.
    void OnStart();
    void Complete(bool isOldLevel, std::int32_t addStarNum, bool isSuccess, std::int32_t CurrentLevel,
                  std::int32_t passLevelStarNum);
};

} // namespace pv
