#include "core/LevelHistoryData.h"

#include <fmt/format.h>

#include <cmath>

namespace pv {

std::string LevelHistoryData::ValidateBoard() const {
    if (CardGroupList.size() > kMaxGroups)
        return fmt::format("{} tile groups, more than a board has layers", CardGroupList.size());
    std::size_t tiles = 0;
    for (std::size_t i = 0; i < CardGroupList.size(); ++i) {
        tiles += CardGroupList[i].size();
        if (tiles > kMaxTiles) return fmt::format("more than {} tiles", kMaxTiles);
        for (std::size_t j = 0; j < CardGroupList[i].size(); ++j) {
            const CardData& card = CardGroupList[i][j];
            if (!std::isfinite(card.X) || !std::isfinite(card.Y))
                return fmt::format("group {} tile {} has no usable position", i, j);
            if (card.Value < 1) return fmt::format("group {} tile {} has value {}", i, j, card.Value);
        }
    }
    return {};
}

std::string LevelHistoryData::ValidateTray() const {
    if (MergeCardValueList.size() > kTraySlots)
        return fmt::format("{} tray tiles, the tray has {} slots", MergeCardValueList.size(), kTraySlots);
    for (std::size_t i = 0; i < MergeCardValueList.size(); ++i)
        if (MergeCardValueList[i] < 1)
            return fmt::format("tray tile {} has value {}", i, MergeCardValueList[i]);
    return {};
}

} // namespace pv
