#include "economy/CompletePanel.h"

#include "engine/base/Log.h"

namespace pv {
namespace {
constexpr Logger kLog{"CompletePanel"};
} // namespace

void CompletePanel::OnStart() {
    GetNode()->SetActive(false);
}

void CompletePanel::Complete(bool isOldLevel, std::int32_t addStarNum, bool isSuccess,
                             std::int32_t CurrentLevel, std::int32_t passLevelStarNum) {
    Level = CurrentLevel;
    PassLevelStarNum = passLevelStarNum;
    IsPlayOldLevel = isOldLevel;
    AddStarNum = addStarNum;
    IsSuccess = isSuccess;
    ++CompleteCount;
    kLog.Debug("level {} {}: {} stars ({} new){}", CurrentLevel, isSuccess ? "won" : "lost", passLevelStarNum,
               addStarNum, isOldLevel ? ", a replay" : "");
}

} // namespace pv
