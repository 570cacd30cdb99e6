/*
 * Builds one layer of tiles, keeps the list of those now in it and flies returning tiles home. The
 * Creat overloads clear the list, then make tiles through the board controller; CardMoveBack and
 * CardMoveGroup append a tile that already exists. The position list is kept apart from the tile
 * list, so the draw order can be rebuilt after tiles leave and return. Changes to the list raise a
 * counter shared by the layers. The list holds references that can outlive their tiles, so readers
 * test each one for null.
 */
#include "core/CardGroup.h"

#include "core/CardController.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"
#include "services/EventManager.h"
#include "services/EventName.h"

#include <cmath>

namespace pv {
namespace {
constexpr Logger kLog{"CardGroup"};
constexpr float kMoveTime = 0.2f;
// A shuffle reads as one: the tiles first draw in towards the middle of the board, a little
// smaller, then fly out to their new places.
constexpr float kGatherShare = 0.55f; // of the way to the middle
constexpr float kGatherScale = 0.85f;

bool Fits(float v) {
    return std::isfinite(v);
}
} // namespace

void CardGroup::Awake() {
    EventManager::Instance().RegisterEvent(EventName::EVENT_REFRESH_CARDGROUP_ANI_COMPLETE,
                                           EventDelegateCallback::Of(this, &CardGroup::ShowCardSuccess));
    // A layer that has just appeared counts as a change, even before it holds a tile.
    Changed();
}

void CardGroup::OnDestroy() {
    // Must name the same object and method as Awake, or the event would keep a callback to a
    // destroyed layer.
    EventManager::Instance().RemoveEvent(EventName::EVENT_REFRESH_CARDGROUP_ANI_COMPLETE,
                                         EventDelegateCallback::Of(this, &CardGroup::ShowCardSuccess));
}

void CardGroup::Changed() {
    ++s_listChanges;
}

void CardGroup::Append(Card* card) {
    CardList.emplace_back(card);
    Changed();
}

Card* CardGroup::MakeCard(std::int32_t value, float x, float y, int orderIndex) {
    CardController* board = CardController::Instance();
    Card* card = board ? board->CreateCard(GetNode()) : nullptr;
    if (!card) {
        kLog.Error("group {}: no tile could be made for position ({}, {})", GroupIndex, x, y);
        return nullptr;
    }
    card->Init(GroupIndex, value, x, y, false);
    card->SetSlibingIndex(orderIndex);
    card->GetNode()->anchoredPosition = Place(x, y).XY();
    Append(card);
    return card;
}

void CardGroup::Creat(std::int32_t Index, const std::vector<std::vector<float>>& Positions,
                      const std::vector<std::int32_t>& CardValuePool) {
    // The copy also keeps positions that are skipped below. RefrshCardSlibingIndex passes over the
    // short ones, and a NaN or infinite one equals no tile.
    CardVec2Data = Positions;
    CardList.clear();
    Changed();
    GroupIndex = Index;
    // Spare values are ignored. Too few would leave some position without a value, so no tile is
    // made.
    if (CardValuePool.size() < Positions.size()) {
        kLog.Error("group {}: {} values for {} positions, layer left empty", Index, CardValuePool.size(),
                   Positions.size());
        return;
    }
    for (std::size_t j = 0; j < Positions.size(); ++j) {
        const auto& p = Positions[j];
        if (p.size() < 2 || !Fits(p[0]) || !Fits(p[1])) {
            kLog.Error("group {}: position {} is not an [x, y] pair, skipped", Index, j);
            continue;
        }
        MakeCard(CardValuePool[j], p[0], p[1], static_cast<int>(j));
    }
}

void CardGroup::Creat(std::int32_t Index, const std::vector<CardData>& Records) {
    CardVec2Data.clear();
    CardList.clear();
    Changed();
    GroupIndex = Index;
    for (std::size_t j = 0; j < Records.size(); ++j) {
        const CardData& r = Records[j];
        if (!Fits(r.X) || !Fits(r.Y)) {
            kLog.Error("group {}: record {} has no usable position, skipped", Index, j);
            continue;
        }
        // Recorded only for usable records, so the position list and the tiles stay in the same
        // order.
        CardVec2Data.push_back({r.X, r.Y});
        MakeCard(r.Value, r.X, r.Y, static_cast<int>(j));
    }
}

void CardGroup::Creat(std::int32_t Index, const std::vector<std::vector<float>>& Entries) {
    CardVec2Data.clear();
    CardList.clear();
    Changed();
    GroupIndex = Index;
    for (std::size_t j = 0; j < Entries.size(); ++j) {
        // The range test is negated, so a NaN value fails it too. 2147483648 is 2^31, the first
        // number beyond int32, where the cast would be undefined; 3.9 passes and becomes 3.
        const auto& e = Entries[j];
        // The value is read by truncation toward zero and must land on a real tile value.
        if (e.size() < 3 || !Fits(e[0]) || !Fits(e[1]) || !(e[2] >= 1.0f && e[2] < 2147483648.0f)) {
            kLog.Error("group {}: entry {} is not an [x, y, value] triple, skipped", Index, j);
            continue;
        }
        CardVec2Data.push_back({e[0], e[1]});
        MakeCard(static_cast<std::int32_t>(e[2]), e[0], e[1], static_cast<int>(j));
    }
}

void CardGroup::CardMoveBack(Card* CurCard) {
    if (!CurCard) return;
    // Keeps the tile where it is on screen while the parent changes, so the flight starts from
    // there and not from a jump.
    CurCard->GetNode()->SetParentKeepWorld(GetNode());
    Append(CurCard);
    // The tile was appended at the end of the list, which says nothing of its depth, so the draw
    // order is rebuilt from the positions.
    RefrshCardSlibingIndex();
    ComponentRef<Card> card(CurCard);
    Tweens::LocalMove(CurCard->GetNode(), Place(CurCard->Vec2.X, CurCard->Vec2.Y), kMoveTime)
        ->OnComplete([card] {
            Card* landed = card.Get();
            if (!landed) return;
            landed->RefreshState(CardState::Active);
            landed->RefreshCover(true);
            // It lies over its old neighbours again.
            if (CardController* board = CardController::Instance()) board->RefreshCover(landed);
        });
}

void CardGroup::CardMoveGroup(Card* CurCard, const CardData& Data) {
    if (!CurCard) return;
    CurCard->GetNode()->SetParentKeepWorld(GetNode());
    CurCard->Init(Data.GroupIndex, CurCard->Value, Data.X, Data.Y, Data.IsCover);
    // Init makes a tile Born; during the flight it is a shuffled tile, untouchable all the same.
    CurCard->RefreshState(CardState::Shuffle);
    Append(CurCard);
    const Vec3 target = Place(Data.X, Data.Y);
    ComponentRef<Card> card(CurCard);
    Node* node = CurCard->GetNode();
    node->localScale = Vec3::One(); // a shuffle cut short by another
    // Read after the reparenting, so it is relative to this layer. Scaling it by 1 - 0.55 leaves
    // 0.45 of the distance to the centre: a tile at x = 400 gathers at x = 180.
    const Vec3 from = node->LocalPosition();
    Tweens::Scale(node, kGatherScale, ShuffleGatherTime);
    Tweens::LocalMove(node, from * (1.0f - kGatherShare), ShuffleGatherTime)->OnComplete([card, target] {
        Card* gathered = card.Get();
        if (!gathered) return;
        Node* n = gathered->GetNode();
        Tweens::Scale(n, 1.0f, ShuffleFlyTime);
        Tweens::LocalMove(n, target, ShuffleFlyTime)->OnComplete([card, target] {
            Card* landed = card.Get();
            if (!landed) return;
            landed->GetNode()->anchoredPosition = target.XY();
            landed->GetNode()->localScale = Vec3::One();
            landed->RefreshState(CardState::Active);
        });
    });
}

// Each position claims the first unclaimed tile that equals it, so two tiles on one position get
// different indices. The index rises only when a tile is found, which leaves no gaps for taken
// tiles. Tiles that match no position keep the index they have.
void CardGroup::RefrshCardSlibingIndex() {
    std::vector<Card*> rest;
    for (const auto& ref : CardList)
        if (Card* c = ref.Get()) rest.push_back(c);
    int k = 0;
    for (const auto& p : CardVec2Data) {
        if (rest.empty()) break;
        if (p.size() < 2) continue;
        for (auto it = rest.begin(); it != rest.end(); ++it) {
            if (!(*it)->Equals(p[0], p[1])) continue;
            (*it)->SetSlibingIndex(k++);
            rest.erase(it);
            break;
        }
    }
}

void CardGroup::ShowCardSuccess(const EventInfo&) {
    // A group of the level being cleared away still hears the new level's event this frame.
    if (GetNode()->IsDestroying()) return;
    for (const auto& ref : CardList)
        if (Card* c = ref.Get()) c->ShowCardSuccess();
}

Card* CardGroup::GetCard(const FloatVec2& position) const {
    for (const auto& ref : CardList)
        if (Card* c = ref.Get(); c && c->Equals(position)) return c;
    return nullptr;
}

Card* CardGroup::GetCard(std::int32_t CardValue) const {
    for (const auto& ref : CardList)
        if (Card* c = ref.Get(); c && c->Value == CardValue) return c;
    return nullptr;
}

std::vector<Card*> CardGroup::GetCardList(const std::vector<FloatVec2>& positions) const {
    std::vector<Card*> found;
    for (const auto& ref : CardList) {
        Card* c = ref.Get();
        if (!c) continue;
        for (const auto& p : positions)
            if (c->Equals(p)) found.push_back(c);
    }
    return found;
}

Card* CardGroup::GetLastCard() const {
    for (auto it = CardList.rbegin(); it != CardList.rend(); ++it)
        if (Card* c = it->Get()) return c;
    return nullptr;
}

void CardGroup::RemoveCard(Card* CurCard) {
    // The position lookup is a first gate; the removal itself compares pointers, so another tile
    // on the same position stays in the list.
    if (!CurCard || !GetCard(CurCard->Vec2)) return;
    for (auto it = CardList.begin(); it != CardList.end(); ++it) {
        if (it->Get() != CurCard) continue;
        CardList.erase(it);
        Changed();
        return;
    }
}

void CardGroup::ClearCardList() {
    CardList.clear();
    Changed();
}

std::vector<CardData> CardGroup::GetCardDataList() const {
    std::vector<CardData> records;
    records.reserve(CardList.size());
    // Records carry this layer's own index and skip tiles that are gone, so there can be fewer
    // records than list entries.
    for (const auto& ref : CardList)
        if (const Card* c = ref.Get())
            records.emplace_back(c->Vec2.X, c->Vec2.Y, GroupIndex, c->IsCover, c->Value);
    return records;
}

int CardGroup::CardCount() const {
    int n = 0;
    for (const auto& ref : CardList)
        n += ref.Get() != nullptr;
    return n;
}

} // namespace pv
