#pragma once
// One layer of the how-to-play demo's board. Tiles sit at (x, y) x 96 units and are drawn in the
// order they were made; when tiles leave, the rest close ranks without changing their order.

#include "core/FloatVec2.h"
#include "economy/DataManager.h"
#include "engine/scene/Component.h"

#include <functional>
#include <vector>

namespace pv {

class TipCard;

class TipCardGroup : public Component {
public:
    static constexpr float CardWidth = 96.0f;
    static constexpr float CardHeight = 96.0f;

    std::vector<ComponentRef<TipCard>> CardList;
    std::int32_t GroupIndex = 0;
    // Makes one demo tile under the layer (set by the window's template).
    std::function<TipCard*(Node* parent)> CardTemplate;
    std::vector<FloatVec2> CardVec2Data;

    void Creat(std::int32_t Index, const std::vector<std::array<float, 3>>& CardListData);
    TipCard* GetCard(const FloatVec2& Vec2) const;
    std::vector<TipCard*> GetCardList(const std::vector<FloatVec2>& Vec2List) const;
    std::vector<TipCard*> GetCardList() const;
    void RemoveCard(TipCard* CurCard);
    void RefrshCardSlibingIndex();
};

} // namespace pv
