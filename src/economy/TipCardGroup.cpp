/*
 * Builds one layer's tiles from script rows and answers lookups by place or for the whole layer.
 * CardList holds the tiles still in the layer, while CardVec2Data keeps the places in the order
 * they were made. Removal touches just the first, so RefrshCardSlibingIndex has to follow it to
 * renumber the rest.
 */
#include "economy/TipCardGroup.h"

#include "economy/TipCard.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"

#include <algorithm>

namespace pv {
namespace {
constexpr Logger kLog{"TipCardGroup"};
} // namespace

void TipCardGroup::Creat(std::int32_t Index, const std::vector<std::array<float, 3>>& CardListData) {
    for (const ComponentRef<TipCard>& ref : CardList)
        if (TipCard* card = ref.Get()) {
            Tweens::Kill(card->GetNode());
            Node::Destroy(card->GetNode());
        }
    CardList.clear();
    CardVec2Data.clear();
    GroupIndex = Index;
    // A row is x, y, value: {2, 1.5, 4} gives value 4 at local position (192, 144).
    for (const std::array<float, 3>& tile : CardListData) {
        TipCard* card = CardTemplate ? CardTemplate(GetNode()) : nullptr;
        if (!card) {
            kLog.Error("no demo tile template; layer {} stays empty", Index);
            return;
        }
        card->Init(Index, static_cast<std::int32_t>(tile[2]), tile[0], tile[1]);
        card->SetSlibingIndex(static_cast<std::int32_t>(CardList.size()));
        card->GetNode()->SetLocalPosition({tile[0] * CardWidth, tile[1] * CardHeight, 0});
        CardList.emplace_back(card);
        CardVec2Data.push_back({tile[0], tile[1]});
    }
}

TipCard* TipCardGroup::GetCard(const FloatVec2& Vec2) const {
    for (const ComponentRef<TipCard>& ref : CardList)
        if (TipCard* card = ref.Get(); card && card->Equals(Vec2)) return card;
    return nullptr;
}

// Follows the layer's order, not that of Vec2List, and gives a tile once even if its place is
// listed twice.
std::vector<TipCard*> TipCardGroup::GetCardList(const std::vector<FloatVec2>& Vec2List) const {
    std::vector<TipCard*> found;
    for (const ComponentRef<TipCard>& ref : CardList) {
        TipCard* card = ref.Get();
        if (card && std::any_of(Vec2List.begin(), Vec2List.end(),
                                [card](const FloatVec2& v) { return card->Equals(v); }))
            found.push_back(card);
    }
    return found;
}

std::vector<TipCard*> TipCardGroup::GetCardList() const {
    std::vector<TipCard*> all;
    for (const ComponentRef<TipCard>& ref : CardList)
        if (TipCard* card = ref.Get()) all.push_back(card);
    return all;
}

// Forgets the tile without destroying it: the caller goes on using it in the tray.
void TipCardGroup::RemoveCard(TipCard* CurCard) {
    if (!CurCard || !GetCard(CurCard->Vec2)) return;
    CardList.erase(
        std::remove_if(CardList.begin(), CardList.end(),
                       [CurCard](const ComponentRef<TipCard>& ref) { return ref.Get() == CurCard; }),
        CardList.end());
}

void TipCardGroup::RefrshCardSlibingIndex() {
    std::int32_t order = 0;
    // Walking all the original places keeps the drawing order: if the middle one of three tiles
    // left, the third goes from 2 to 1.
    for (const FloatVec2& place : CardVec2Data)
        if (TipCard* card = GetCard(place)) card->SetSlibingIndex(order++);
}

} // namespace pv
