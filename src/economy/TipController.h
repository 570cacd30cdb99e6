#pragma once
// The how-to-play demo: a small board and tray that play the script "TipLevel/TipLevel" by
// themselves. Every 1.3 s a scripted tap sends the tiles at that place into the demo tray, which
// keeps itself sorted and merges equal neighbours like the real one (with its own spacing and a
// steadier 0.2 s merge). When the board is empty the demo starts again. In the per-merge cash mode
// a pretend balance grows with long chains.
//
// The demo is a show and nothing more: it writes no player value, scores nothing, records no undo
// step and never touches the saved level.

#include "economy/DataManager.h"
#include "engine/base/Decimal.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pv {

struct EventInfo;
class Text;
class TipCard;
class TipCardGroup;

class TipController : public Component {
public:
    static constexpr float CardWidth = 96.0f;
    static constexpr std::size_t MaxCardNum = 7;
    static constexpr float StepInterval = 1.3f;
    static constexpr const char* StartBalance = "99.01";

    // Parts of the template.
    std::function<TipCardGroup*(Node* parent)> LayerTemplate;
    NodeRef CardGroupParent; // where the layers go
    NodeRef CardParent;      // the demo tray's tiles
    ComponentRef<Text> BalanceText;
    NodeRef BonusText;
    std::function<Text*(Node* parent)> BalanceAddObj;
    NodeRef BalanceObj;

    // The script to play; the catalogue's "TipLevel/TipLevel", read afresh at every start, when not given.
    std::optional<TipLevel> Script;

    Decimal Balance;
    std::vector<ComponentRef<TipCardGroup>> CardGroupList;
    std::vector<ComponentRef<TipCard>> CardList;
    std::vector<Vec3> CardsLocalPosition;
    ComponentRef<TipCard> CurRemoveCard;
    std::int32_t Combo = 0;

    // Sets up the board and tray afresh and starts the scripted taps.
    void Init();
    // Covers `CurCard` when a tile of a higher layer that is not on its way to the tray lies over
    // it; answers the new state.
    bool CheckCovered(TipCard* CurCard);
    // Takes `Card` into the tray unless the tray is full.
    bool InsertCard(TipCard* Card);

    // Demo tiles still on the board, over every layer.
    std::size_t BoardCardCount() const;
    // How many times the demo has started, the first time included.
    int Starts() const { return m_starts; }

    void Start() override;
    void OnDestroy() override;

private:
    Routine LevelStep(std::vector<FloatVec2> steps);
    Routine MergeLater(float seconds);
    void TakeAt(const FloatVec2& place);
    void RefreshCoversBelow(const TipCard& gone);
    void Arrived(TipCard* card);
    void MergeCard();
    void MergeStep();
    void Settle();
    void AddBalance();
    void ShowBalance();
    void RefreshBalanceVisibility(const EventInfo& info);
    void Prune();
    Vec3 Slot(std::size_t index) const;

    RoutineHandle m_steps;
    RoutineHandle m_pendingMerge;
    TweenPtr m_slide;
    ComponentRef<TipCard> m_raise;
    ComponentRef<TipCard> m_flying;
    std::vector<NodeRef> m_addBalance;
    int m_starts = 0;
};

} // namespace pv
