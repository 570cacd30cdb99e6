#pragma once
// One layer of the board: its tiles in level order. Tiles leave the list when they are taken and
// come back at its end (undo, revive, shuffle); the layer's own position list keeps the draw
// order stable whatever the list order has become.

#include "core/Card.h"
#include "core/CardData.h"
#include "core/FloatVec2.h"
#include "engine/scene/Component.h"
#include "services/EventInfo.h"

#include <cstdint>
#include <vector>

namespace pv {

class CardGroup : public Component {
public:
    static constexpr float CardWidth = 120.0f;  // display units of one tile unit, x
    static constexpr float CardHeight = 120.0f; // and y
    // A shuffled tile draws in towards the board's middle, then flies out to its new place.
    static constexpr float ShuffleGatherTime = 0.18f;
    static constexpr float ShuffleFlyTime = 0.27f;

    std::int32_t GroupIndex = 0;
    // The layer's positions as [x, y] (or [x, y, value]) in tile units; fixes the draw order.
    std::vector<std::vector<float>> CardVec2Data;

    // A fresh layer: one tile per position, showing CardValuePool[j] at position j.
    void Creat(std::int32_t Index, const std::vector<std::vector<float>>& Positions,
               const std::vector<std::int32_t>& CardValuePool);
    // A layer rebuilt from records; the layer index comes from `Index`, not from the records.
    void Creat(std::int32_t Index, const std::vector<CardData>& Records);
    // A layer from [x, y, value] entries (value truncated toward zero).
    void Creat(std::int32_t Index, const std::vector<std::vector<float>>& Entries);

    // Takes a tile back and flies it home; it becomes touchable, and covers again what lies
    // beneath, once it has landed.
    void CardMoveBack(Card* CurCard);
    // Moves a tile to the place, layer and cover of `Data`, keeping its value.
    void CardMoveGroup(Card* CurCard, const CardData& Data);
    // Draws the tiles present in the order of the layer's positions.
    void RefrshCardSlibingIndex();
    // The board has settled: every tile becomes touchable and checks its cover.
    void ShowCardSuccess(const EventInfo& info);

    Card* GetCard(const FloatVec2& position) const;
    Card* GetCard(std::int32_t CardValue) const;
    // The tiles standing on any of `positions`, in list order; a tile is listed once for every
    // position it equals.
    std::vector<Card*> GetCardList(const std::vector<FloatVec2>& positions) const;
    const std::vector<ComponentRef<Card>>& GetCardList() const { return CardList; }
    // The last tile of the list, or null when the layer is empty.
    Card* GetLastCard() const;
    // Takes `CurCard` out of the list when a tile of the list stands at its position.
    void RemoveCard(Card* CurCard);
    // Empties the list (the shuffle deals every tile anew).
    void ClearCardList();
    std::vector<CardData> GetCardDataList() const;
    // Live tiles in the list.
    int CardCount() const;

    // Counts the changes to the list of any group, so one look tells the board whether anything
    // has moved since it last read its layers.
    static std::uint64_t ListChanges() { return s_listChanges; }

    void Awake() override;
    void OnDestroy() override;

private:
    Card* MakeCard(std::int32_t value, float x, float y, int orderIndex);
    void Append(Card* card);
    void Changed();
    static Vec3 Place(float x, float y) { return {CardWidth * x, CardHeight * y, 0.0f}; }

    std::vector<ComponentRef<Card>> CardList;
    static inline std::uint64_t s_listChanges = 1;
};

} // namespace pv
