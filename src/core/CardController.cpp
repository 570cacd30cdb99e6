#include "core/CardController.h"

#include "core/GameController.h"
#include "core/MergeController.h"
#include "core/PropRules.h"
#include "core/SplitSequence.h"
#include "engine/base/Log.h"
#include "engine/res/Templates.h"
#include "engine/tween/Tweens.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "services/Util.h"
#include "shell/GameManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pv {
namespace {

const Logger log{"CardController"};

// 2^exponent rounded to nearest, ties to even. Only 2^-1 is a tie, and it rounds to 0, which is
// what ends the offset search.
std::int64_t PowerOfTwoHalfEven(std::int64_t exponent) {
    // ldexp is the exact power of two that pow(2, exponent) would give, without pow's cost.
    const double x = std::ldexp(1.0, static_cast<int>(std::clamp<std::int64_t>(exponent, -1100, 1100)));
    const double floor = std::floor(x);
    const double rest = x - floor;
    auto result = static_cast<std::int64_t>(floor);
    if (rest > 0.5 || (rest == 0.5 && result % 2 != 0)) ++result;
    return result;
}

// The split sequence of one offset with a size beyond the table, split out step by step.
struct Splitter {
    explicit Splitter(int n) : counts(static_cast<std::size_t>(n), 0) {}
    std::vector<std::int32_t> counts;

    int Count() const { return static_cast<int>(counts.size()); }

    // Which count gives up one tile for two of the next lower value: the steepest drop, or the
    // fullest count when the steepest drop is at the top, unless the bottom is already crowded.
    int SplitIndex() const {
        const int n = Count();
        std::int32_t bestDrop = 0;
        int a = 0;
        std::int32_t m = counts[0];
        for (int j = 0; j <= n - 2; ++j) {
            const auto i = static_cast<std::size_t>(j);
            if (counts[i] - counts[i + 1] > bestDrop) {
                bestDrop = counts[i] - counts[i + 1];
                a = j;
            }
            m = std::max(m, counts[i]);
        }
        if (a != 0) return a;
        int b = n - 2;
        while (b > 0 && counts[static_cast<std::size_t>(b)] != m)
            --b;
        if (b != 0 && !(b == n - 2 && counts[static_cast<std::size_t>(n - 1)] > m + 6)) a = b;
        return a;
    }

    // Splits from `first` top tiles to `total` tiles; false when the top ran out first.
    bool Run(std::int32_t first, std::int64_t total) {
        std::fill(counts.begin(), counts.end(), 0);
        counts[0] = first;
        for (std::int64_t n = first; n < total; ++n) {
            if (counts[0] < 2) return false;
            const auto a = static_cast<std::size_t>(SplitIndex());
            if (a + 1 >= counts.size()) return false; // SplitIndex never gets there
            counts[a] -= 1;
            counts[a + 1] += 2;
        }
        return true;
    }
};

// Some lower value holds more tiles than the top.
template <typename Counts> bool Spread(const Counts& counts, int size) {
    for (int j = 1; j < size; ++j)
        if (counts[static_cast<std::size_t>(j)] > counts[0]) return true;
    return false;
}

// The pool in descending order of value: the one part whose cost grows with the board.
template <typename Counts> std::vector<std::int32_t> PoolOf(const Counts& counts, int size, int total) {
    std::vector<std::int32_t> pool;
    pool.reserve(static_cast<std::size_t>(total));
    for (int i = 0; i < size; ++i)
        pool.insert(pool.end(), static_cast<std::size_t>(counts[static_cast<std::size_t>(i)]), size - i);
    return pool;
}

// The search over offsets. A sequence the table holds is read at the board's total without
// splitting (SplitSequence.h); a larger size is split out for each offset.
std::optional<std::vector<std::int32_t>> Resolve(int total, int size, std::int64_t k, std::int64_t current) {
    std::optional<Splitter> split;
    for (;; ++current) {
        const std::int64_t first = PowerOfTwoHalfEven(k - current);
        if (first == 0) return std::nullopt;
        if (first + size > total) continue;
        const std::int64_t exponent = k - current;
        if (size <= SplitSequence::kMaxSize && exponent <= SplitSequence::kMaxExponent) {
            const SplitSequence* sequence = SplitSequence::Of(size, static_cast<int>(exponent));
            if (total > sequence->runsOut) {
                // The top runs out before the board is full; try the next offset.
                log.Debug("无解");
                continue;
            }
            if (total < sequence->firstSpread) continue;
            SplitSequence::Counts counts;
            sequence->CountsAt(size, total, counts);
            if (!Spread(counts, size)) continue;
            return PoolOf(counts, size, total);
        }
        if (!split) split.emplace(size);
        if (!split->Run(static_cast<std::int32_t>(first), total)) {
            // A stopped split holds fewer values than the level has tiles; try the next offset.
            log.Debug("无解");
            continue;
        }
        if (!Spread(split->counts, size)) continue;
        return PoolOf(split->counts, size, total);
    }
}

} // namespace

std::optional<std::vector<std::int32_t>> CardController::ResolveLevel(int total, int size, int offset,
                                                                      bool quiet) {
    // Fewer than two values cannot split, and more values than tiles can never be laid out.
    if (total < 1 || total > kMaxPoolTiles || size < 2 || size > total) {
        if (!quiet) log.Error("ResolveLevel refused: no pool of {} tiles with {} values", total, size);
        return std::nullopt;
    }
    const auto k = static_cast<std::int64_t>(std::floor(std::log(total) / std::log(2.0)));
    // Offsets far below k give more than 2^62 top tiles, which always exceed the level; starting
    // past them changes no answer and keeps a wild offset from spinning.
    const std::int64_t current = std::max<std::int64_t>(offset, k - 62);
    auto pool = Resolve(total, size, k, current);
    if (pool) return pool;
    if (!quiet)
        log.Error("ResolveLevel refused: no pool of {} tiles with {} values from offset {}", total, size,
                  offset);
    return std::nullopt;
}

// --- the board component ------------------------------------------------------------------------

namespace {

constexpr float kLayerInterval = 0.08f;
// Layers come in from beyond the screen edge they enter by: a screen height up or down, a
// screen width sideways (the 1080 x 1920 reference screen).
constexpr float kEntryDistanceX = 1080.0f;
constexpr float kEntryDistanceY = 1920.0f;
// The hinted tile on its way to the tray: it swells, then shrinks back as it lands.
constexpr float kHintScale = 1.3f;
constexpr float kHintSwellTime = 0.12f;
constexpr float kHintShrinkTime = 0.18f;

std::vector<Vec3> EntryDirections() {
    return {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
}

// The guided first level always deals these, in position order.
const std::vector<std::int32_t> kGuideValues{2, 1, 1};

} // namespace

CardController* CardController::Instance() {
    return s_instance;
}

void CardController::Awake() {
    s_instance = this;
}

void CardController::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void CardController::Rest() {
    if (CreateAni.IsRunning()) StopCoroutine(CreateAni);
    // A refresh due after a shuffle belongs to the layers being cleared away.
    if (m_PendingSiblingRefresh.IsRunning()) StopCoroutine(m_PendingSiblingRefresh);
    m_PendingSiblingRefresh = RoutineHandle();
    CreateAni = RoutineHandle();
    CardGroupList.clear();
    IsPointCardDown = false;
    SelectCard = ComponentRef<Card>();
    Node* board = GetNode();
    for (std::size_t i = board->ChildCount(); i-- > 0;) {
        Node* child = board->Child(i);
        Tweens::Kill(child);
        Node::Destroy(child);
    }
    m_Cover.Clear();
    m_Occupants.clear();
    m_OccupantStart.clear();
    m_OccupancyChanges = 0;
    m_OccupancyGroupCount = 0;
    m_Blocking.clear();
    m_BlockingChanges = 0;
}

void CardController::OnLoad(const GameLevel& Level) {
    Rest();
    CurGameLevel = Level;
    if (const std::string problem = Level.ValidateForBoard(); !problem.empty()) {
        log.Error("level {} not built: {}", Level.id, problem);
        return;
    }
    CreateAni = StartCoroutine(CreateSequence());
}

void CardController::OnRecover(const LevelHistoryData& Data, const GameLevel& Level) {
    std::string problem = Data.ValidateBoard();
    if (problem.empty()) problem = Data.ValidateTray();
    if (!problem.empty()) {
        log.Error("snapshot of level {} not used ({}); the level starts fresh", Data.Level, problem);
        OnLoad(Level);
        return;
    }
    Rest();
    CurGameLevel = Level;
    CreateAni = StartCoroutine(RebuildSequence(Data));
}

void CardController::OnGuide(const GameLevel& Level) {
    Rest();
    CurGameLevel = Level;
    std::string problem = Level.ValidateForBoard();
    if (problem.empty() && Level.PositionCount() != kGuideValues.size())
        problem = fmt::format("{} positions, the guided level deals {} tiles", Level.PositionCount(),
                              kGuideValues.size());
    if (!problem.empty()) {
        log.Error("guided level not built: {}", problem);
        return;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < Level.layers.size(); ++i) {
        CardGroup* group = MakeGroup(static_cast<int>(i));
        if (!group) return;
        const auto& layer = Level.layers[i];
        const auto from = kGuideValues.begin() + static_cast<std::ptrdiff_t>(at);
        group->Creat(static_cast<std::int32_t>(i), layer,
                     std::vector<std::int32_t>(from, from + static_cast<std::ptrdiff_t>(layer.size())));
        CardGroupList.emplace_back(group);
        group->GetNode()->SetLocalPosition({0, 0, 0});
        at += layer.size();
    }
    if (GameController* game = GameController::Instance()) game->RefreshGuide(false);
    EventManager::Instance().TriggerEvent(EventName::EVENT_REFRESH_CARDGROUP_ANI_COMPLETE);
}

CardGroup* CardController::MakeGroup(int index) {
    Node* node = Templates::Current().Instantiate(CardGroupPrefab, GetNode());
    if (!node) {
        log.Error("layer {} not built: no template {}", index, CardGroupPrefab);
        return nullptr;
    }
    node->localRotationZ = 0;
    node->localScale = Vec3::One();
    CardGroup* group = node->GetComponent<CardGroup>();
    // A layer needs nothing of its template but a place on the board.
    if (!group) group = node->AddComponent<CardGroup>();
    group->GroupIndex = index;
    return group;
}

void CardController::FlyIn(CardGroup* group, Vec3 direction) {
    Node* node = group->GetNode();
    node->SetLocalPosition({direction.x * kEntryDistanceX, direction.y * kEntryDistanceY, 0});
    Tweens::LocalMove(node, {0, 0, 0}, CardGroupStarAniTime);
}

Routine CardController::CreateSequence() {
    co_await WaitForSeconds(kLayerInterval);
    std::vector<Vec3> directions = EntryDirections();
    Util::Reshuffle(directions);
    auto pool = ResolveLevel(CurGameLevel.cardCount, CurGameLevel.difficult, 0);
    if (!pool || pool->size() != CurGameLevel.PositionCount()) {
        log.Error("level {} not built: no value pool for {} tiles of {} values", CurGameLevel.id,
                  CurGameLevel.cardCount, CurGameLevel.difficult);
        co_return;
    }
    Util::Reshuffle(*pool);
    std::size_t at = 0;
    std::size_t direction = 0;
    for (std::size_t i = 0; i < CurGameLevel.layers.size(); ++i) {
        if (direction == directions.size()) direction = 0;
        CardGroup* group = MakeGroup(static_cast<int>(i));
        if (!group) co_return;
        const auto& layer = CurGameLevel.layers[i];
        const auto from = pool->begin() + static_cast<std::ptrdiff_t>(at);
        group->Creat(static_cast<std::int32_t>(i), layer,
                     std::vector<std::int32_t>(from, from + static_cast<std::ptrdiff_t>(layer.size())));
        CardGroupList.emplace_back(group);
        FlyIn(group, directions[direction]);
        at += layer.size();
        ++direction;
        co_await WaitForSeconds(kLayerInterval);
    }
    co_await WaitForSeconds(CardGroupStarAniTime);
    EventManager::Instance().TriggerEvent(EventName::EVENT_REFRESH_CARDGROUP_ANI_COMPLETE);
}

Routine CardController::RebuildSequence(LevelHistoryData data) {
    co_await WaitForSeconds(kLayerInterval);
    std::vector<Vec3> directions = EntryDirections();
    Util::Reshuffle(directions);
    std::size_t direction = 0;
    for (std::size_t i = 0; i < data.CardGroupList.size(); ++i) {
        if (direction == directions.size()) direction = 0;
        CardGroup* group = MakeGroup(static_cast<int>(i));
        if (!group) co_return;
        group->Creat(static_cast<std::int32_t>(i), data.CardGroupList[i]);
        CardGroupList.emplace_back(group);
        FlyIn(group, directions[direction]);
        ++direction;
        co_await WaitForSeconds(kLayerInterval);
    }
    co_await WaitForSeconds(CardGroupStarAniTime);
    EventManager::Instance().TriggerEvent(EventName::EVENT_REFRESH_CARDGROUP_ANI_COMPLETE);
}

Card* CardController::CreateCard(Node* Parent) const {
    Node* node = Templates::Current().Instantiate(CardPrefab, Parent);
    if (!node) return nullptr;
    node->localScale = Vec3::One();
    node->localRotationZ = 0;
    Card* card = node->GetComponent<Card>();
    if (!card) {
        log.Error("template {} makes no tile", CardPrefab);
        Node::Destroy(node);
    }
    return card;
}

void CardController::CardMoveBack(Card* CurCard) {
    if (!CurCard) return;
    if (CardGroup* group = GetCardGroup(CurCard->GroupIndex)) group->CardMoveBack(CurCard);
}

CardGroup* CardController::GetCardGroup(int Idx) const {
    if (Idx < 0 || static_cast<std::size_t>(Idx) >= CardGroupList.size()) return nullptr;
    return CardGroupList[static_cast<std::size_t>(Idx)].Get();
}

Card* CardController::GetLastCard() const {
    for (auto it = CardGroupList.rbegin(); it != CardGroupList.rend(); ++it)
        if (const CardGroup* group = it->Get())
            if (Card* card = group->GetLastCard()) return card;
    return nullptr;
}

int CardController::SlotOf(Card& card, std::int32_t layer) {
    if (card.m_SlotGeneration != m_Cover.Generation() || card.m_SlotLayer != layer) {
        card.m_Slot = m_Cover.Slot(layer, card.Vec2);
        card.m_SlotLayer = layer;
        card.m_SlotGeneration = m_Cover.Generation();
    }
    return card.m_Slot;
}

void CardController::EnsureOccupancy() {
    if (m_OccupancyChanges != CardGroup::ListChanges() || m_OccupancyGroupCount != CardGroupList.size())
        ReadLayers();
    if (m_BlockingChanges == Card::CoverChanges()) return;
    m_Blocking.assign(m_OccupantStart.empty() ? 0 : m_OccupantStart.size() - 1, 0);
    for (std::size_t slot = 0; slot < m_Blocking.size(); ++slot)
        for (std::uint32_t k = m_OccupantStart[slot]; k < m_OccupantStart[slot + 1]; ++k) {
            const Card& card = *m_Occupants[k];
            if (!card.IsDestroyed() && card.State() != CardState::MoveToMerge) m_Blocking[slot] = 1;
        }
    m_BlockingChanges = Card::CoverChanges();
}

void CardController::ReadLayers() {
    // Which tiles stand on which places now: a counting sort of (place, tile) by place.
    std::vector<std::pair<int, std::shared_ptr<Card>>> entries;
    for (std::size_t i = 0; i < CardGroupList.size(); ++i) {
        CardGroup* group = CardGroupList[i].Get();
        if (!group) continue;
        for (const auto& ref : group->GetCardList()) {
            Card* card = ref.Get();
            if (!card) continue;
            const int slot = SlotOf(*card, static_cast<std::int32_t>(i));
            if (slot >= 0)
                entries.emplace_back(slot, std::static_pointer_cast<Card>(card->shared_from_this()));
        }
    }
    m_OccupantStart.assign(static_cast<std::size_t>(m_Cover.Size()) + 1, 0);
    for (const auto& e : entries)
        ++m_OccupantStart[static_cast<std::size_t>(e.first) + 1];
    for (std::size_t s = 1; s < m_OccupantStart.size(); ++s)
        m_OccupantStart[s] += m_OccupantStart[s - 1];
    m_Occupants.assign(entries.size(), nullptr);
    std::vector<std::uint32_t> next(m_OccupantStart.begin(), m_OccupantStart.end() - 1);
    for (auto& e : entries)
        m_Occupants[next[static_cast<std::size_t>(e.first)]++] = std::move(e.second);
    m_OccupancyChanges = CardGroup::ListChanges();
    m_OccupancyGroupCount = CardGroupList.size();
    m_BlockingChanges = 0; // the covers follow the new lists
}

bool CardController::Blocks(int slot) const {
    // Places first seen after the layers were last read hold no tile of any layer's list.
    return static_cast<std::size_t>(slot) < m_Blocking.size() && m_Blocking[static_cast<std::size_t>(slot)];
}

bool CardController::CheckCovered(Card* CurCard) {
    if (!CurCard) return false;
    EnsureOccupancy();
    const int slot = SlotOf(*CurCard, CurCard->GroupIndex);
    if (slot < 0) return false;
    return m_Cover.Covered(slot, [this](int above) { return Blocks(above); });
}

void CardController::RefreshCover(Card* selectCard) {
    if (!selectCard) return;
    EnsureOccupancy();
    const int slot = SlotOf(*selectCard, selectCard->GroupIndex);
    if (slot < 0) return;
    // Collected first: re-testing a tile may add places to the map and move its lists.
    std::vector<Card*> beneath;
    for (int below : m_Cover.Below(slot)) {
        if (static_cast<std::size_t>(below) + 1 >= m_OccupantStart.size()) continue;
        for (std::uint32_t k = m_OccupantStart[static_cast<std::size_t>(below)];
             k < m_OccupantStart[static_cast<std::size_t>(below) + 1]; ++k)
            if (!m_Occupants[k]->IsDestroyed()) beneath.push_back(m_Occupants[k].get());
    }
    for (Card* card : beneath)
        card->RefreshCover(true);
}

void CardController::MergeCard() {
    Card* card = SelectCard.Get();
    if (!card || card->State() != CardState::Active) return;
    CardGroup* group = GetCardGroup(card->GroupIndex);
    if (!group) return;
    MergeController* tray = MergeController::Instance();
    if (!tray) {
        log.Error("no tray to take the tile at ({}, {})", card->Vec2.X, card->Vec2.Y);
        return;
    }
    if (!tray->InsertCard(card)) return;
    card->RefreshCover(false);
    card->RefreshState(CardState::MoveToMerge);
    group->RemoveCard(card);
    group->RefrshCardSlibingIndex();
    RefreshCover(card);
    if (GameController* game = GameController::Instance()) game->RefreshGuide(false);
}

bool CardController::CheckPointCard() const {
    const MergeController* tray = MergeController::Instance();
    if (!tray || tray->IsCardFull()) return false;
    const GameController* game = GameController::Instance();
    return !game || game->CurState() != GameState::GameOver;
}

bool CardController::TakesTap(const Card& card) const {
    if (!GameManager::GuideRunning()) return true;
    const GameController* game = GameController::Instance();
    if (!game || game->LevelID != GameController::GuideLevel) return true;
    return &card == GetLastCard();
}

int CardController::CardCount() const {
    int n = 0;
    for (const auto& ref : CardGroupList)
        if (const CardGroup* group = ref.Get()) n += group->CardCount();
    return n;
}

void CardController::RefrshCardSlibingIndex() {
    for (const auto& ref : CardGroupList)
        if (CardGroup* group = ref.Get()) group->RefrshCardSlibingIndex();
}

} // namespace pv

namespace pv {

void CardController::OnSaveLevelHistory(LevelHistoryData& Data) const {
    Data.CardGroupList.clear();
    Data.CardGroupList.reserve(CardGroupList.size());
    for (const auto& ref : CardGroupList) {
        const CardGroup* group = ref.Get();
        Data.CardGroupList.push_back(group ? group->GetCardDataList() : std::vector<CardData>{});
    }
}

bool CardController::UseShuffleProp() {
    std::vector<Card*> tiles;
    int top = 0;
    for (std::size_t i = 0; i < CardGroupList.size(); ++i) {
        const CardGroup* group = CardGroupList[i].Get();
        if (!group || group->CardCount() == 0) continue;
        for (const auto& ref : group->GetCardList())
            if (Card* card = ref.Get()) tiles.push_back(card);
        top = static_cast<int>(i);
    }
    std::vector<CardData> topRecords;
    std::vector<CardData> rest;
    for (std::size_t i = 0; i < CardGroupList.size(); ++i) {
        const CardGroup* group = CardGroupList[i].Get();
        if (!group || group->CardCount() == 0) continue;
        std::vector<CardData> records = group->GetCardDataList();
        auto& into = static_cast<int>(i) == top ? topRecords : rest;
        into.insert(into.end(), records.begin(), records.end());
    }
    if (tiles.empty()) return false;

    const std::vector<CardData> places = PropRules::ShuffleRecords(std::move(topRecords), std::move(rest));
    for (const auto& ref : CardGroupList)
        if (CardGroup* group = ref.Get()) group->ClearCardList();
    for (std::size_t k = 0; k < places.size() && k < tiles.size(); ++k) {
        // A tile still flying home from an undo goes to its new place instead.
        Tweens::Kill(tiles[k]->GetNode());
        if (CardGroup* group = GetCardGroup(places[k].GroupIndex)) group->CardMoveGroup(tiles[k], places[k]);
    }

    // The tiles joined their layers in dealing order; once they have landed, they are drawn in
    // the layers' own order again.
    if (m_PendingSiblingRefresh.IsRunning()) StopCoroutine(m_PendingSiblingRefresh);
    m_PendingSiblingRefresh = StartCoroutine(RefreshSiblingsLater(ShuffleRefreshDelay));
    return true;
}

Routine CardController::RefreshSiblingsLater(float seconds) {
    co_await WaitForSeconds(seconds);
    RefrshCardSlibingIndex();
    // Every place keeps its cover through a shuffle, except where a tile was still on its way home
    // and covered nothing yet; one look at every tile settles those too.
    for (const auto& ref : CardGroupList)
        if (const CardGroup* group = ref.Get())
            for (const auto& card : group->GetCardList())
                if (Card* c = card.Get()) c->RefreshCover(true);
}

bool CardController::UseTipProp(std::int32_t CardValue) {
    for (const auto& ref : CardGroupList) {
        const CardGroup* group = ref.Get();
        if (!group || group->CardCount() == 0) continue;
        Card* card = group->GetCard(CardValue);
        if (!card) continue;
        SelectCard = card;
        MergeCard();
        // The hinted tile swells on its way to the tray, so the eye follows it there.
        if (card->State() == CardState::MoveToMerge) {
            Node* node = card->GetNode();
            const NodeRef hinted(node);
            Tweens::Scale(node, kHintScale, kHintSwellTime)->OnComplete([hinted] {
                if (Node* n = hinted.Get()) Tweens::Scale(n, 1.0f, kHintShrinkTime);
            });
        }
        return true;
    }
    return false;
}

} // namespace pv
