#pragma once
// The merge tray: seven slots under the board. It keeps the taken tiles in descending order of
// value, merges equal neighbours into the next value, scores chains of merges and, when a chain
// has settled, decides whether the level is won or lost.

#include "core/Card.h"
#include "core/GameLevel.h"
#include "core/HistoryData.h"
#include "core/LevelHistoryData.h"
#include "engine/base/Decimal.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <vector>

namespace pv {

class MergeController : public Component {
public:
    // The live tray, or null before one is made (and after it is gone).
    static MergeController* Instance();

    static constexpr int MaxCardNum = 7;
    static constexpr float Spacing = 0.0f;
    static constexpr float CardWidth = 120.0f;

    // Holder of the tray tiles; the tray's own node when the scene sets none.
    NodeRef CardParent;
    // The tray tiles, slot 0 first.
    std::vector<ComponentRef<Card>> CardList;
    // Local position of each slot in CardParent.
    std::vector<pv::Vec2> CardsLocalPosition;
    // Merges in the current chain.
    std::int32_t Combo = 0;
    // Chained merges (every merge of a chain after its first) since the level was loaded.
    std::int32_t TotalCombo = 0;
    // Value of the pair of the last chained merge; 0 at the start of a chain.
    std::int32_t LastComboValue = 0;
    // The tile sliding onto its partner during a merge.
    ComponentRef<Card> CurRemoveCard;
    pv::GameLevel GameLevel;

    // Lays out the seven slots.
    void OnStart();
    void OnLoad(const pv::GameLevel& Level);
    // The guided first level starts with 7, 6, 5, 4, 3 in the tray.
    void OnGuide(const pv::GameLevel& Level);
    // The tray of a snapshot; a snapshot that does not fit leaves the tray empty, as the board
    // then starts the level fresh.
    void OnRecover(const LevelHistoryData& Data, const pv::GameLevel& Level);
    void OnGameOver(bool /*IsSuccess*/) {}

    // Props and the snapshot.
    // Fills Data.MergeCardValueList with the tray values, left to right.
    void OnSaveLevelHistory(LevelHistoryData& Data) const;
    // Undo: the tray goes back to what it was before the tile of `Data` was taken, and that tile
    // flies home. False (and the record is spent) on an empty tray.
    bool UseBackProp(const HistoryData& Data);
    // Revive with up to three records, newest first: every one of those tiles goes home and the
    // tray returns to what it was before the oldest of them.
    void Retrieve(const std::vector<HistoryData>& ReviveData);
    // The values the hint tries, in order (see PropRules::TipValueList).
    std::vector<std::int32_t> GetTipPropCardValueList() const;

    // Takes a tile from the board; false when the tray is full.
    bool InsertCard(Card* card);

    int CardCount() const;
    bool IsCardFull() const { return CardCount() > MaxCardNum - 1; }

    // The cash hooks, run in this order when a chain of `Combo` merges ends: the per-merge cash
    // of a chain of three or more, and the cash window's offer after a chain of four or more.
    void AddBalance();
    void ShowBalanceDialog();
    // The cash a chain of `combo` merges earns at current level `level`, before the balance ceiling:
    // 0 when it earns nothing.
    static Decimal ChainCash(std::int32_t level, std::int32_t combo);

    void Awake() override;
    void OnDestroy() override;

private:
    // Looks for the next pair; at the end of a chain settles the tray and tests win and loss.
    void MergeCard();
    // The end of a merge slide: the pair becomes one tile of the next value and scores.
    void MergeStep();
    // What a merge shows: the raised tile pops (a short scale punch) and its points float up from
    // the tray and fade.
    static void PopRaised(Node* raised);
    void FloatPoints(std::int32_t points, Node* raised);
    void CheckGameOver();
    void Rest();

    pv::Vec3 Slot(std::size_t index);
    std::vector<std::int32_t> Values() const;
    void Prune();
    // A tile made for the tray (guided start, snapshot), standing in its slot at once.
    void PutInSlot(std::int32_t value);
    void Arrived(Card* card);
    Routine MergeLater(float seconds);
    // The tile of a taken record, made again in the tray at `slot`; null when none could be made.
    Card* MakeTrayTile(std::size_t slot);
    // Stops everything moving in the tray and forgets the running merge and flight, whose tiles
    // an undo or revive is about to rebuild.
    void Halt();
    // Undo's rebuild of the tray from a record, ending with a search for pairs.
    void RestoreFrom(const HistoryData& Data);

    static inline ComponentRef<MergeController> s_instance;

    // The raised tile of the running merge slide, and the slide itself.
    ComponentRef<Card> m_RaiseCard;
    TweenPtr m_Slide;
    // The pending delayed search.
    RoutineHandle m_PendingMerge;
    // The newest tile still flying into its slot; its points are due when it lands.
    ComponentRef<Card> m_FlyingCard;
};

} // namespace pv
