#pragma once
// The board: builds the layers of a level, answers which tiles are covered, follows the finger
// over the tiles and hands the chosen tile to the tray. One per game scene.

#include "core/Card.h"
#include "core/CardGroup.h"
#include "core/CoverMap.h"
#include "core/GameLevel.h"
#include "core/LevelHistoryData.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pv {

class CardController : public Component {
public:
    // The live board, or null before one is made (and after it is gone).
    static CardController* Instance();

    // The value pool of a level with `total` tiles and `size` distinct values (1..size), in
    // descending order before shuffling. It is built by splitting tiles of the highest value, so
    // the whole pool merges back into a few tiles of value `size`. Starts the search at `offset`
    // (the board passes 0). Answers nothing, with one log line, when no pool can be made; the
    // caller knows which level asked and names it. A caller that only asks whether a pool exists
    // and says itself what it does without one passes `quiet`.
    static std::optional<std::vector<std::int32_t>> ResolveLevel(int total, int size, int offset,
                                                                 bool quiet = false);

    // Beyond this many tiles a level is not a level but a damaged file; refusing keeps the split
    // loop and the pool's memory bounded.
    static constexpr int kMaxPoolTiles = 1 << 16;

    // Seconds a layer takes to fly in.
    static constexpr float CardGroupStarAniTime = 0.4f;

    // Templates every tile and layer is made from.
    std::string CardPrefab = "Prefabs/Card";
    std::string CardGroupPrefab = "Prefabs/CardGroup";

    // A finger is down on a touchable tile.
    bool IsPointCardDown = false;
    // The tile under the finger, taken on release.
    ComponentRef<Card> SelectCard;
    // The layers in order; index = layer.
    std::vector<ComponentRef<CardGroup>> CardGroupList;
    GameLevel CurGameLevel;
    // The running creation sequence.
    RoutineHandle CreateAni;

    void OnStart() {}
    void OnGameOver(bool /*IsSuccess*/) {}
    // A fresh level: layers fly in one after another, each from one of the four sides.
    void OnLoad(const GameLevel& Level);
    // The level of a snapshot, rebuilt tile for tile with the same fly-in; a snapshot that does
    // not fit starts the level fresh.
    void OnRecover(const LevelHistoryData& Data, const GameLevel& Level);
    // The guided first level: its tiles show 2, 1, 1 and stand at once, without the fly-in.
    void OnGuide(const GameLevel& Level);

    // A tile from the tile template under `Parent`, upright at scale 1; null when the template
    // is missing.
    Card* CreateCard(Node* Parent) const;
    void CardMoveBack(Card* CurCard);
    CardGroup* GetCardGroup(int Idx) const;
    // The last tile of the highest layer that has tiles; null on an empty board.
    Card* GetLastCard() const;

    // Whether a tile of a higher layer stands over `CurCard`. A tile on its way to the tray no
    // longer covers anything.
    bool CheckCovered(Card* CurCard);
    // Re-tests the tiles of lower layers that `SelectCard` stands over, after it left or landed.
    void RefreshCover(Card* selectCard);
    // Takes SelectCard off the board and hands it to the tray.
    void MergeCard();
    // Tiles may be taken: the tray has room and the level is not over.
    bool CheckPointCard() const;
    // Whether `card` may take a tap now: always, except while the guided level runs, when only the
    // tile its hand points at (the last tile of the highest layer) does.
    bool TakesTap(const Card& card) const;
    // Tiles in all layers together.
    int CardCount() const;
    void RefrshCardSlibingIndex();

    // Props and the snapshot.
    // Fills Data.CardGroupList with the records of every layer, in layer order.
    void OnSaveLevelHistory(LevelHistoryData& Data) const;
    // Deals the board's tiles anew over the places they hold; false on an empty board.
    bool UseShuffleProp();
    // Takes the first tile of `CardValue` of the lowest layer that has one, covered or not, as a
    // tap would; true when a tile was found (also when the tray then refuses it).
    bool UseTipProp(std::int32_t CardValue);
    // Seconds after a shuffle until the layers' draw order is put right: the tiles' flight.
    static constexpr float ShuffleRefreshDelay = CardGroup::ShuffleGatherTime + CardGroup::ShuffleFlyTime;

    void Awake() override;
    void OnDestroy() override;

private:
    void Rest();
    CardGroup* MakeGroup(int index);
    Routine CreateSequence();
    Routine RebuildSequence(LevelHistoryData data);
    // Flies a freshly filled layer in from `direction` (a unit vector).
    void FlyIn(CardGroup* group, Vec3 direction);

    // The board-wide cover index: the map of places and which tiles stand on them now.
    int SlotOf(Card& card, std::int32_t layer);
    // Brings the index up to date with the layers' lists and the tiles' states.
    void EnsureOccupancy();
    void ReadLayers();
    bool Blocks(int slot) const;
    Routine RefreshSiblingsLater(float seconds);

    // Set on creation and cleared on destruction. A plain pointer because every tile asks for
    // the board on every cover test.
    static inline CardController* s_instance = nullptr;

    CoverMap m_Cover;
    // Tiles by place, rebuilt when a layer's list changes: the tiles of place s are
    // m_Occupants[m_OccupantStart[s] .. m_OccupantStart[s + 1]). Shared pointers, so a tile
    // destroyed behind the board's back is seen as gone instead of dangling.
    std::vector<std::shared_ptr<Card>> m_Occupants;
    std::vector<std::uint32_t> m_OccupantStart;
    // What the index was built from: the group list changes seen, and the groups.
    std::uint64_t m_OccupancyChanges = 0;
    std::size_t m_OccupancyGroupCount = 0;
    // Per place: a tile there covers what lies beneath. Worked out again when a tile starts or
    // stops covering, so a cover test reads a few bytes instead of visiting tiles.
    std::vector<std::uint8_t> m_Blocking;
    std::uint64_t m_BlockingChanges = 0;
    // The draw-order refresh a shuffle has scheduled.
    RoutineHandle m_PendingSiblingRefresh;
};

} // namespace pv
