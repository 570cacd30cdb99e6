/*
 * Plays the demo as a loop of timed taps. LevelStep waits, then TakeAt moves the tiles at a place
 * from their layers into the tray through InsertCard. The landing calls MergeCard, which slides
 * one equal pair together; MergeStep joins it and queues the next search, until no pair is left
 * and Settle closes the chain. Settle restarts the demo through Init once the board is empty.
 * CurRemoveCard, m_raise and m_slide describe the merge under way and m_flying the tile last
 * taken, so a tap in the middle of a merge can finish it first.
 */
#include "economy/TipController.h"

#include "audio/AudioModule.h"
#include "core/CoverMap.h"
#include "core/GameController.h"
#include "core/MergeRules.h"
#include "economy/PlayerDataModule.h"
#include "economy/TipCard.h"
#include "economy/TipCardGroup.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "services/ExtensionMethod.h"

#include <algorithm>

namespace pv {
namespace {

constexpr Logger kLog{"TipController"};
constexpr float kFlyTime = 0.3f;      // a taken tile into its slot
constexpr float kMakeRoomTime = 0.2f; // the others to their new slots
constexpr float kSlideTime = 0.2f;    // a merge slide, always the same in the demo
constexpr float kShiftTime = 0.1f;    // closing the gap of a merge, and settling
constexpr float kNextSearchDelay = 0.02f;
constexpr float kFirstSlot = -336.0f;
constexpr float kRise = 150.0f;
constexpr float kRiseTime = 1.0f;
// Fading from 0.8 s for 0.2 s ends at 1.0 s, together with the rise whose end destroys the copy.
constexpr float kFadeAt = 0.8f;
constexpr float kFadeTime = 0.2f;

// The extra a chain of `merges` earns on top of the per-chain amount.
Decimal ChainBonus(std::int32_t merges) {
    switch (merges) {
    case 3:
        return *Decimal::Parse("0.01");
    case 4:
        return *Decimal::Parse("0.02");
    case 5:
        return *Decimal::Parse("0.03");
    case 6:
        return *Decimal::Parse("0.04");
    default:
        return Decimal::FromInt(0);
    }
}

bool ShowsBalance() {
    return PlayerDataModule::Instance().ShowBalance();
}

} // namespace

// An index past the last slot gives the origin. The slots run from x = -336 for index 0 to 240 for
// index 6.
Vec3 TipController::Slot(std::size_t index) const {
    return index < CardsLocalPosition.size() ? CardsLocalPosition[index] : Vec3{};
}

void TipController::Start() {
    EventManager::Instance().RegisterEvent(
        EventName::UI_BALANCE_REFRESH,
        EventDelegateCallback::Of(this, &TipController::RefreshBalanceVisibility));
    Init();
}

void TipController::OnDestroy() {
    for (const NodeRef& copy : m_addBalance)
        if (Node* node = copy.Get()) Tweens::Kill(node);
    m_addBalance.clear();
    if (EventManager::CheckInstance())
        EventManager::Instance().RemoveEvent(
            EventName::UI_BALANCE_REFRESH,
            EventDelegateCallback::Of(this, &TipController::RefreshBalanceVisibility));
}

void TipController::RefreshBalanceVisibility(const EventInfo&) {
    const bool shown = ShowsBalance();
    ExtensionMethod::SafeSetActive(BonusText.Get(), shown);
    ExtensionMethod::SafeSetActive(BalanceObj.Get(), shown);
}

void TipController::ShowBalance() {
    if (Text* text = BalanceText.Get()) text->SetText(Balance.ToString());
}

// Restarts as well as starts, so the routines and merge state of the last run go first; a routine
// left running would act on the new board.
void TipController::Init() {
    ++m_starts;
    if (m_steps.IsRunning()) StopCoroutine(m_steps);
    if (m_pendingMerge.IsRunning()) StopCoroutine(m_pendingMerge);
    m_slide.reset();
    m_raise = {};
    m_flying = {};

    Balance = *Decimal::Parse(StartBalance);
    RefreshBalanceVisibility(EventInfo{});
    ShowBalance();

    CurRemoveCard = {};
    Combo = 0;
    CardList.clear();
    // Going backwards keeps the remaining indices valid, and the tweens are killed first so that
    // none goes on moving a destroyed tile.
    if (Node* tray = CardParent.Get())
        for (std::size_t i = tray->ChildCount(); i-- > 0;) {
            Node* child = tray->Child(i);
            Tweens::Kill(child);
            Node::Destroy(child);
        }

    CardsLocalPosition.clear();
    for (std::size_t i = 0; i < MaxCardNum; ++i)
        CardsLocalPosition.push_back({static_cast<float>(i) * CardWidth + kFirstSlot, 0, 0});

    for (const ComponentRef<TipCardGroup>& ref : CardGroupList)
        if (TipCardGroup* group = ref.Get()) Node::Destroy(group->GetNode());
    CardGroupList.clear();
    std::optional<TipLevel> script = Script;
    if (!script)
        if (const DataManager* catalogue = DataManager::Instance()) script = catalogue->GetTipLevelData();
    Node* parent = CardGroupParent.Get() ? CardGroupParent.Get() : GetNode();
    if (script && LayerTemplate) {
        for (std::size_t index = 0; index < script->CardList.size(); ++index) {
            TipCardGroup* group = LayerTemplate(parent);
            if (!group) break;
            Node* node = group->GetNode();
            node->localRotationZ = 0;
            node->localScale = Vec3::One();
            node->SetLocalPosition({});
            group->Creat(static_cast<std::int32_t>(index), script->CardList[index]);
            CardGroupList.emplace_back(group);
        }
    }
    // Covers need every layer in place, since a tile is compared with the layers above it.
    for (const ComponentRef<TipCardGroup>& ref : CardGroupList)
        if (TipCardGroup* group = ref.Get())
            for (TipCard* card : group->GetCardList())
                CheckCovered(card);
    if (script) m_steps = StartCoroutine(LevelStep(script->PlayStepList));
}

std::size_t TipController::BoardCardCount() const {
    std::size_t count = 0;
    for (const ComponentRef<TipCardGroup>& ref : CardGroupList)
        if (const TipCardGroup* group = ref.Get()) count += group->GetCardList().size();
    return count;
}

bool TipController::CheckCovered(TipCard* CurCard) {
    if (!CurCard) return false;
    bool covered = false;
    for (const ComponentRef<TipCardGroup>& ref : CardGroupList) {
        const TipCardGroup* group = ref.Get();
        // Only a higher layer can cover; the tile's own layer and those below are passed over.
        if (!group || group->GroupIndex <= CurCard->GroupIndex) continue;
        for (const TipCard* other : group->GetCardList())
            if (other->State != CardState::MoveToMerge && CoverMap::Overlaps(CurCard->Vec2, other->Vec2)) {
                covered = true;
                break;
            }
        if (covered) break;
    }
    CurCard->RefreshCover(covered);
    return covered;
}

// Asks CheckCovered again instead of just uncovering, because a tile may still lie under another
// one.
void TipController::RefreshCoversBelow(const TipCard& gone) {
    for (const ComponentRef<TipCardGroup>& ref : CardGroupList) {
        const TipCardGroup* group = ref.Get();
        if (!group || group->GroupIndex >= gone.GroupIndex) continue;
        for (TipCard* card : group->GetCardList())
            if (CoverMap::Overlaps(card->Vec2, gone.Vec2)) CheckCovered(card);
    }
}

// Takes the steps by value: the routine outlives the script local to Init, so a reference would
// dangle after the first wait.
Routine TipController::LevelStep(std::vector<FloatVec2> steps) {
    for (const FloatVec2 place : steps) {
        co_await WaitForSeconds(StepInterval);
        AudioModule::Instance().PlayAudioEffect("click_tile");
        TakeAt(place);
    }
    // A script that leaves tiles behind (a tap refused by a full tray) would stop the demo for
    // good; once the last chain has had its time, the demo starts over instead.
    co_await WaitForSeconds(StepInterval);
    // An already empty board is left to Settle, which restarts the demo itself.
    if (BoardCardCount() > 0 && !CurRemoveCard.Get() && !m_slide) {
        kLog.Debug("the script left {} tiles on the board; the demo starts again", BoardCardCount());
        Init();
    }
}

// Takes the tile at this place from every layer that has one, covered or not. A tile the tray
// refuses stays where it is, still part of its layer.
void TipController::TakeAt(const FloatVec2& place) {
    for (const ComponentRef<TipCardGroup>& ref : CardGroupList) {
        TipCardGroup* group = ref.Get();
        if (!group) continue;
        TipCard* card = group->GetCard(place);
        if (!card || !InsertCard(card)) continue;
        card->RefreshCover(false);
        card->RefreshState(CardState::MoveToMerge);
        group->RemoveCard(card);
        group->RefrshCardSlibingIndex();
        // The tile has left its layer by now, so the cover checks no longer count it.
        RefreshCoversBelow(*card);
    }
}

// Drops references whose tile is gone. Code that reads ref.Get()->Value without a check relies on
// this having run just before.
void TipController::Prune() {
    CardList.erase(std::remove_if(CardList.begin(), CardList.end(),
                                  [](const ComponentRef<TipCard>& ref) { return ref.Get() == nullptr; }),
                   CardList.end());
}

bool TipController::InsertCard(TipCard* Card) {
    if (!Card) return false;
    Prune();
    // Checked before the running merge is ended, so a tile about to be merged away still takes up
    // a slot.
    if (CardList.size() >= MaxCardNum) return false;
    // A merge still sliding ends first, so the new tile lands next to the merged one.
    if (CurRemoveCard.Get() || m_slide) {
        const TweenPtr slide = std::move(m_slide);
        // Complete runs the slide's callback, MergeStep, at once. Without an active slide
        // MergeStep is called directly, so the pair is joined before the new tile goes in.
        if (slide && slide->IsActive() && !slide->IsComplete())
            slide->Complete();
        else if (CurRemoveCard.Get())
            MergeStep();
        CurRemoveCard = {};
    }
    // MergeStep may just have queued a search. It is dropped because the new tile's landing starts
    // one, and searching earlier could merge a tile still in flight.
    if (m_pendingMerge.IsRunning()) StopCoroutine(m_pendingMerge);
    m_pendingMerge = RoutineHandle();
    Prune();

    Node* node = Card->GetNode();
    Tweens::Kill(node);
    std::vector<std::int32_t> values;
    for (const ComponentRef<TipCard>& ref : CardList)
        values.push_back(ref.Get()->Value);
    const int index = MergeRules::InsertIndex(values, Card->Value);
    CardList.insert(CardList.begin() + index, ComponentRef<TipCard>(Card));
    // Keeping the world position lets the flight start from the tile's place on the board.
    if (Node* tray = CardParent.Get()) node->SetParentKeepWorld(tray);
    m_flying = Card;

    const ComponentRef<TipController> self(this);
    const ComponentRef<TipCard> taken(Card);
    // Inserted at index 2 of four tiles, the new one flies to slot 2 while the former 2 and 3 move
    // to 3 and 4, x = -48 and 48.
    for (std::size_t i = 0; i < CardList.size(); ++i) {
        TipCard* tile = CardList[i].Get();
        Node* tileNode = tile->GetNode();
        if (tile == Card) {
            Tweens::LocalMove(tileNode, Slot(i), kFlyTime)->OnComplete([self, taken] {
                if (TipController* demo = self.Get()) demo->Arrived(taken.Get());
            });
        } else {
            Tweens::Kill(tileNode);
            Tweens::LocalMove(tileNode, Slot(i), kMakeRoomTime);
        }
        tileNode->SetSiblingIndex(static_cast<int>(i));
    }
    return true;
}

void TipController::Arrived(TipCard* card) {
    if (card && m_flying.Get() == card) m_flying = {};
    MergeCard();
}

Routine TipController::MergeLater(float seconds) {
    co_await WaitForSeconds(seconds);
    MergeCard();
}

// Starts at most one merge. An index i names the right-hand tile of the pair, which slides onto i
// - 1; below 1 there is no pair and the chain ends.
void TipController::MergeCard() {
    Prune();
    std::vector<std::int32_t> values;
    for (const ComponentRef<TipCard>& ref : CardList)
        values.push_back(ref.Get()->Value);
    const int i = MergeRules::MergeIndex(values);
    if (i < 1) {
        Settle();
        return;
    }
    const auto at = static_cast<std::size_t>(i);
    // With i = 3 in a tray of six, tiles 4 and 5 move up to slots 3 and 4 while tile 3 slides to
    // slot 2.
    for (std::size_t j = at + 1; j < CardList.size(); ++j)
        Tweens::LocalMove(CardList[j].Get()->GetNode(), Slot(j - 1), kShiftTime);
    TipCard* remove = CardList[at].Get();
    m_raise = CardList[at - 1];
    CurRemoveCard = remove;
    AudioModule::Instance().PlayAudioEffect("merge");
    const ComponentRef<TipController> self(this);
    m_slide = Tweens::LocalMove(remove->GetNode(), Slot(at - 1), kSlideTime);
    m_slide->OnComplete([self] {
        if (TipController* demo = self.Get()) demo->MergeStep();
    });
}

void TipController::MergeStep() {
    m_slide.reset();
    TipCard* remove = CurRemoveCard.Get();
    TipCard* raise = m_raise.Get();
    m_raise = {};
    CurRemoveCard = {};
    // If a tile of the pair vanished, nothing is joined or counted; the search just runs again on
    // what remains.
    if (!remove || !raise) {
        Prune();
        m_pendingMerge = StartCoroutine(MergeLater(kNextSearchDelay));
        return;
    }
    // The guided first level's hint counts merges wherever they happen.
    if (GameController* game = GameController::Instance()) game->RefreshGuide(true);
    CardList.erase(std::remove_if(CardList.begin(), CardList.end(),
                                  [remove](const ComponentRef<TipCard>& ref) { return ref.Get() == remove; }),
                   CardList.end());
    Node::Destroy(remove->GetNode());
    // The raised tile may now equal a neighbour, which is why another search follows.
    raise->AddLevel();
    ++Combo;
    m_pendingMerge = StartCoroutine(MergeLater(kNextSearchDelay));
}

// Ends a chain. The balance is paid before Combo goes back to 0, as the amount depends on it; a
// tap during the chain does not reset the count.
void TipController::Settle() {
    AddBalance();
    Combo = 0;
    for (std::size_t j = 0; j < CardList.size(); ++j) {
        TipCard* tile = CardList[j].Get();
        if (tile == m_flying.Get()) continue; // still on its way; it settles when it lands
        Tweens::LocalMove(tile->GetNode(), Slot(j), kShiftTime);
        tile->GetNode()->SetSiblingIndex(static_cast<int>(j));
    }
    if (BoardCardCount() == 0) Init();
}

void TipController::AddBalance() {
    // Three merges pay 0.02 + 0.01 = 0.03, taking 99.01 to 99.04; one or two pay nothing.
    if (!ShowsBalance() || Combo <= 2) return;
    const Decimal amount = *Decimal::Parse("0.02") + ChainBonus(Combo);
    Balance += amount;
    ShowBalance();
    Node* parent = BalanceObj.Get();
    Text* copy = BalanceAddObj && parent ? BalanceAddObj(parent) : nullptr;
    if (!copy) return;
    copy->SetText("+ " + amount.ToString());
    Node* node = copy->GetNode();
    m_addBalance.emplace_back(node);
    const Vec3 from = node->LocalPosition();
    Tweens::LocalMove(node, {from.x, from.y + kRise, from.z}, kRiseTime)->OnComplete([ref = NodeRef(node)] {
        if (Node* gone = ref.Get()) Node::Destroy(gone);
    });
    Tweens::Fade(copy, 0.0f, kFadeTime)->SetDelay(kFadeAt);
}

} // namespace pv
