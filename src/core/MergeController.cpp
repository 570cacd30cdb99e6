#include "core/MergeController.h"

#include "audio/AudioModule.h"
#include "core/CardController.h"
#include "core/GameController.h"
#include "core/GameScreen.h"
#include "core/HistoryData.h"
#include "core/MergeRules.h"
#include "core/PropRules.h"
#include "economy/DataManager.h"
#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "services/AnalyticsManager.h"
#include "shell/GameManager.h"
#include "ui/FloatingLabel.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"

#include <fmt/format.h>

#include <algorithm>

namespace pv {
namespace {
constexpr Logger kLog{"MergeController"};

constexpr float kFlyTime = 0.3f;        // a taken tile into its slot
constexpr float kMakeRoomTime = 0.2f;   // the others to their new slots
constexpr float kShiftTime = 0.1f;      // closing the gap of a merge, and settling
constexpr float kSlideTime = 0.1f;      // a merge slide
constexpr float kGuideSlideTime = 0.3f; // the guided level shows its merges slowly
constexpr float kNextSearchDelay = 0.02f;
constexpr std::int32_t kTileScore = 30;
// A merge's feedback: the raised tile grows to this and back, its points rise this far and fade.
constexpr float kPopScale = 1.25f;
constexpr float kPopUpTime = 0.07f;
constexpr float kPopDownTime = 0.1f;
constexpr float kFloatRise = 150.0f;
constexpr float kFloatStart = 70.0f;
constexpr float kFloatTime = 0.75f;
// Above this balance no chain earns cash.
constexpr const char* kBalanceCeiling = "99.9";

const std::vector<std::int32_t> kGuideTray{7, 6, 5, 4, 3};

void Score(std::int32_t points, std::int32_t totalCombo) {
    if (GameController* game = GameController::Instance()) game->UpdateScore(points, totalCombo);
}
} // namespace

MergeController* MergeController::Instance() {
    return s_instance.Get();
}

void MergeController::Awake() {
    s_instance = this;
    if (!CardParent) CardParent = GetNode();
}

void MergeController::OnDestroy() {
    if (s_instance.Get() == this) s_instance = ComponentRef<MergeController>();
}

void MergeController::OnStart() {
    CardsLocalPosition.clear();
    // Seven tile widths without spacing, centred: slot 0 at -420.
    const float half =
        (static_cast<float>(MaxCardNum) * CardWidth + static_cast<float>(MaxCardNum - 1) * Spacing) / 2;
    for (int i = 0; i < MaxCardNum; ++i)
        CardsLocalPosition.emplace_back(static_cast<float>(i) * (CardWidth + Spacing) - half, 0.0f);
}

pv::Vec3 MergeController::Slot(std::size_t index) {
    if (CardsLocalPosition.size() < static_cast<std::size_t>(MaxCardNum)) OnStart();
    // A tray never holds more than seven tiles once a chain has settled; an eighth place only
    // exists for a moment in a damaged state and shares the last slot.
    index = std::min(index, CardsLocalPosition.size() - 1);
    return {CardsLocalPosition[index].x, CardsLocalPosition[index].y, 0.0f};
}

void MergeController::Prune() {
    const auto dead = std::remove_if(CardList.begin(), CardList.end(),
                                     [](const ComponentRef<Card>& ref) { return !ref.Get(); });
    if (dead == CardList.end()) return;
    kLog.Error("{} tray tiles were destroyed behind the tray's back", CardList.end() - dead);
    CardList.erase(dead, CardList.end());
}

int MergeController::CardCount() const {
    int n = 0;
    for (const auto& ref : CardList)
        n += ref.Get() != nullptr;
    return n;
}

std::vector<std::int32_t> MergeController::Values() const {
    std::vector<std::int32_t> values;
    values.reserve(CardList.size());
    for (const auto& ref : CardList)
        if (const Card* card = ref.Get()) values.push_back(card->Value);
    return values;
}

void MergeController::Rest() {
    Combo = 0;
    TotalCombo = 0;
    // A chain does not carry over into the next level.
    LastComboValue = 0;
    CurRemoveCard = ComponentRef<Card>();
    m_RaiseCard = ComponentRef<Card>();
    m_Slide.reset();
    m_FlyingCard = ComponentRef<Card>();
    // A search still pending belongs to the tray that is being cleared away.
    if (m_PendingMerge.IsRunning()) StopCoroutine(m_PendingMerge);
    m_PendingMerge = RoutineHandle();
    CardList.clear();
    Node* holder = CardParent.Get();
    if (!holder) return;
    for (std::size_t i = holder->ChildCount(); i-- > 0;) {
        Node* child = holder->Child(i);
        Tweens::Kill(child);
        Node::Destroy(child);
    }
}

void MergeController::OnLoad(const pv::GameLevel& Level) {
    Rest();
    GameLevel = Level;
}

void MergeController::PutInSlot(std::int32_t value) {
    CardController* board = CardController::Instance();
    Node* holder = CardParent.Get();
    Card* card = board && holder ? board->CreateCard(holder) : nullptr;
    if (!card) {
        kLog.Error("no tray tile made for value {}", value);
        return;
    }
    card->Init(value);
    card->RefreshState(CardState::MoveToMerge);
    const std::size_t index = CardList.size();
    card->GetNode()->SetLocalPosition(Slot(index));
    card->SetSlibingIndex(static_cast<std::int32_t>(index));
    CardList.emplace_back(card);
}

void MergeController::OnGuide(const pv::GameLevel& Level) {
    Rest();
    GameLevel = Level;
    for (std::int32_t value : kGuideTray)
        PutInSlot(value);
}

void MergeController::OnRecover(const LevelHistoryData& Data, const pv::GameLevel& Level) {
    Rest();
    GameLevel = Level;
    std::string problem = Data.ValidateBoard();
    if (problem.empty()) problem = Data.ValidateTray();
    if (!problem.empty()) {
        kLog.Error("snapshot of level {} not used ({}); the tray starts empty", Data.Level, problem);
        return;
    }
    for (std::int32_t value : Data.MergeCardValueList)
        PutInSlot(value);
}

bool MergeController::InsertCard(Card* card) {
    if (!card) return false;
    Prune();
    if (CardCount() > MaxCardNum - 1) return false;
    // A merge still sliding is finished first, with its score, so the new tile lands on a tray
    // that already holds the merged tile.
    if (CurRemoveCard.Get() || m_Slide) {
        const TweenPtr slide = std::move(m_Slide);
        if (slide && slide->IsActive() && !slide->IsComplete())
            slide->Complete();
        else if (CurRemoveCard.Get())
            MergeStep();
        CurRemoveCard = ComponentRef<Card>();
    }
    if (m_PendingMerge.IsRunning()) StopCoroutine(m_PendingMerge);
    m_PendingMerge = RoutineHandle();

    Node* node = card->GetNode();
    Tweens::Kill(node);
    node->localScale = Vec3::One();

    const std::vector<std::int32_t> before = Values();
    const int index = MergeRules::InsertIndex(before, card->Value);
    CardList.insert(CardList.begin() + index, ComponentRef<Card>(card));
    if (Node* holder = CardParent.Get()) node->SetParentKeepWorld(holder);

    // The tile still flying from the last take lands early: its flight is cut short below, but
    // every taken tile earns its points, however fast the player taps.
    if (Card* flying = m_FlyingCard.Get(); flying && flying != card) Score(kTileScore, TotalCombo);
    m_FlyingCard = card;

    const ComponentRef<MergeController> self(this);
    const ComponentRef<Card> taken(card);
    for (std::size_t i = 0; i < CardList.size(); ++i) {
        Card* tile = CardList[i].Get();
        if (!tile) continue;
        Node* tileNode = tile->GetNode();
        if (tile == card) {
            Tweens::LocalMove(tileNode, Slot(i), kFlyTime)->OnComplete([self, taken] {
                if (MergeController* tray = self.Get()) tray->Arrived(taken.Get());
            });
        } else {
            Tweens::Kill(tileNode);
            tileNode->localScale = Vec3::One(); // a merge's pop cut short
            Tweens::LocalMove(tileNode, Slot(i), kMakeRoomTime);
        }
        tileNode->SetSiblingIndex(static_cast<int>(i));
    }

    HistoryData record;
    record.X = card->Vec2.X;
    record.Y = card->Vec2.Y;
    record.Value = card->Value;
    record.GroupIndex = card->GroupIndex;
    record.InsertIndex = index;
    record.MergeCardList = Values();
    if (GameController* game = GameController::Instance()) game->SaveMergeHistory(std::move(record));
    return true;
}

void MergeController::Arrived(Card* card) {
    if (card && m_FlyingCard.Get() == card) m_FlyingCard = ComponentRef<Card>();
    Score(kTileScore, TotalCombo);
    MergeCard();
}

Routine MergeController::MergeLater(float seconds) {
    co_await WaitForSeconds(seconds);
    MergeCard();
}

void MergeController::MergeCard() {
    Prune();
    const std::vector<std::int32_t> values = Values();
    const int i = MergeRules::MergeIndex(values);
    if (i >= 1) {
        const auto at = static_cast<std::size_t>(i);
        for (std::size_t j = at + 1; j < CardList.size(); ++j)
            if (Card* tile = CardList[j].Get()) Tweens::LocalMove(tile->GetNode(), Slot(j - 1), kShiftTime);
        Card* remove = CardList[at].Get();
        if (!remove) return; // the list was pruned just above
        m_RaiseCard = CardList[at - 1];
        CurRemoveCard = remove;
        AudioModule::Instance().PlayAudioEffect("merge");
        const ComponentRef<MergeController> self(this);
        m_Slide = Tweens::LocalMove(remove->GetNode(), Slot(at - 1),
                                    GameManager::GuideRunning() ? kGuideSlideTime : kSlideTime);
        m_Slide->OnComplete([self] {
            if (MergeController* tray = self.Get()) tray->MergeStep();
        });
        return;
    }

    // The chain has ended.
    AddBalance();
    ShowBalanceDialog();
    for (std::size_t j = 0; j < CardList.size(); ++j) {
        Card* tile = CardList[j].Get();
        if (!tile) continue;
        Node* node = tile->GetNode();
        Tweens::LocalMove(node, Slot(j), kShiftTime);
        node->SetSiblingIndex(static_cast<int>(j));
    }
    Combo = 0;
    LastComboValue = 0;
    // The chain that emptied the board won the level, and the win stores itself. Its snapshot
    // would be a board with nothing left to play: until the win is written, the snapshot of the
    // move before is the one to resume.
    const CardController* board = CardController::Instance();
    if (GameController* game = GameController::Instance(); game && !(board && board->CardCount() == 0))
        game->SaveLevelHistory();
    CheckGameOver();
}

void MergeController::MergeStep() {
    m_Slide.reset();
    Card* remove = CurRemoveCard.Get();
    Card* raise = m_RaiseCard.Get();
    m_RaiseCard = ComponentRef<Card>();
    if (!remove || !raise) {
        kLog.Error("merge step without its pair; the tray searches again");
        CurRemoveCard = ComponentRef<Card>();
        Prune();
        m_PendingMerge = StartCoroutine(MergeLater(kNextSearchDelay));
        return;
    }
    if (GameController* game = GameController::Instance()) game->RefreshGuide(true);

    const std::int32_t v = remove->Value;
    Node::Destroy(remove->GetNode());
    raise->AddLevel();
    CardList.erase(std::remove_if(CardList.begin(), CardList.end(),
                                  [remove](const ComponentRef<Card>& ref) { return ref.Get() == remove; }),
                   CardList.end());

    if (MergeRules::BreaksChain(LastComboValue, v)) {
        AddBalance();
        ShowBalanceDialog();
        Combo = 0;
        LastComboValue = 0;
    }
    ++Combo;
    if (Combo > 1) ++TotalCombo;
    if (Combo > 1) kLog.Debug("RemoveCard.Value = {} Combo = {}", v, Combo);
    const std::int32_t points = MergeRules::ComboScore(Combo, v);
    Score(points, TotalCombo);
    PopRaised(raise->GetNode());
    FloatPoints(points, raise->GetNode());
    // Only chained merges set the bar the next merge of the chain has to clear.
    if (Combo > 1) LastComboValue = v;
    CurRemoveCard = ComponentRef<Card>();
    m_PendingMerge = StartCoroutine(MergeLater(kNextSearchDelay));
}

void MergeController::PopRaised(Node* raised) {
    if (!raised) return;
    // Each pop ends on its way back to 1, and a later pop ends later: a cascade on one tile always
    // leaves it at its own size.
    const NodeRef node(raised);
    Tweens::Scale(raised, kPopScale, kPopUpTime)->OnComplete([node] {
        if (Node* n = node.Get()) Tweens::Scale(n, 1.0f, kPopDownTime);
    });
}

void MergeController::FloatPoints(std::int32_t points, Node* raised) {
    Node* tray = CardParent.Get();
    Node* area = tray ? tray->Parent() : nullptr;
    const Node* model = area ? area->Find(GameScreen::Part::ScoreFloat) : nullptr;
    if (!raised || !model) return;
    // Beside the tray, not in it: the tray owns every child of its own node.
    const Vec3 from = tray->LocalPosition() + raised->LocalPosition() + Vec3{0, kFloatStart, 0};
    const auto label = FloatingLabel::Make("Points", area, *model, from, fmt::format("+{}", points));
    if (!label) return;
    const NodeRef floated(label.node);
    Tweens::LocalMove(label.node, from + Vec3{0, kFloatRise, 0}, kFloatTime)->OnComplete([floated] {
        Node::Destroy(floated.Get());
    });
    Tweens::Fade(label.fade, 0.0f, kFloatTime)->SetEase(Ease::InQuad);
}

Decimal MergeController::ChainCash(std::int32_t level, std::int32_t combo) {
    // In cents: early levels pay more, late levels take some of the chain bonus back.
    std::int64_t cents = level <= 14 ? 2 : level <= 59 ? 1 : level <= 119 ? 0 : level <= 179 ? -1 : -2;
    if (combo >= 3 && combo <= 6) cents += combo - 2;
    if (cents <= 0) return Decimal();
    return *Decimal::Parse("0.0" + std::to_string(cents));
}

void MergeController::AddBalance() {
    GameController* game = GameController::Instance();
    if (!game || Combo <= 2 || !game->ShouldAddBalance()) return;
    PlayerDataModule& player = PlayerDataModule::Instance();
    Decimal amount = ChainCash(player.CurrentLevel(), Combo);
    if (player.Balance() > *Decimal::Parse(kBalanceCeiling)) amount = Decimal();
    if (amount.IsZero()) {
        if (PlayerPrefsUtil::GetInt(GameDefine::StopBalance, 0) != 1) {
            AnalyticsManager::Instance().SendEvent(AnalyticsEvents::LevelOfStopBalance,
                                                   std::to_string(player.CurrentLevel()));
            PlayerPrefsUtil::SetInt(GameDefine::StopBalance, 1);
        }
        return;
    }
    game->UpdateBalance(amount);
}

void MergeController::ShowBalanceDialog() {
    if (Combo <= 3) return;
    PlayerDataModule& player = PlayerDataModule::Instance();
    if (!player.ShowNewBalance()) return;
    const Decimal balance = player.Balance();
    if (balance <= Decimal()) return;
    const Decimal total =
        Decimal::Parse(PlayerPrefsUtil::GetString(GameDefine::CashTotal)).value_or(Decimal());
    const std::optional<Decimal> after =
        Decimal::Add(balance, DataManager::GetLevelCash(player.BalanceLevel()));
    if (!after || *after >= total) return;
    UIManager::Instance().ShowUI(UIPath::CashRewardPanel, {false});
}

void MergeController::CheckGameOver() {
    GameController* game = GameController::Instance();
    if (!game) return;
    const CardController* board = CardController::Instance();
    if (board && board->CardCount() == 0) game->GameOver(true);
    if (CardCount() > MaxCardNum - 1) game->GameOver(false);
}

} // namespace pv

namespace pv {

void MergeController::OnSaveLevelHistory(LevelHistoryData& Data) const {
    Data.MergeCardValueList = Values();
}

std::vector<std::int32_t> MergeController::GetTipPropCardValueList() const {
    return PropRules::TipValueList(Values(), GameLevel.difficult);
}

Card* MergeController::MakeTrayTile(std::size_t slot) {
    CardController* board = CardController::Instance();
    Node* holder = CardParent.Get();
    Card* card = board && holder ? board->CreateCard(holder) : nullptr;
    if (!card) {
        kLog.Error("no tray tile made for slot {}", slot);
        return nullptr;
    }
    card->RefreshState(CardState::MoveToMerge);
    card->GetNode()->SetLocalPosition(Slot(slot));
    return card;
}

void MergeController::Halt() {
    Prune();
    for (const auto& ref : CardList)
        if (Card* tile = ref.Get()) {
            Tweens::Kill(tile->GetNode());
            tile->GetNode()->localScale = Vec3::One();
        }
    // The slide and the flight were stopped with the tiles: no merge step and no landing follow.
    CurRemoveCard = ComponentRef<Card>();
    m_RaiseCard = ComponentRef<Card>();
    m_Slide.reset();
    m_FlyingCard = ComponentRef<Card>();
}

bool MergeController::UseBackProp(const HistoryData& Data) {
    Prune();
    if (CardList.empty()) return false;
    Halt();
    RestoreFrom(Data);
    return true;
}

void MergeController::RestoreFrom(const HistoryData& Data) {
    const std::size_t length = Data.MergeCardList.size();
    const bool fits = length <= static_cast<std::size_t>(MaxCardNum) && Data.InsertIndex >= 0 &&
                      static_cast<std::size_t>(Data.InsertIndex) < length &&
                      std::all_of(Data.MergeCardList.begin(), Data.MergeCardList.end(),
                                  [](std::int32_t v) { return v >= 1; });
    if (!fits) {
        // Records are made by InsertCard alone; one that does not fit the tray is a fault, and
        // the tray is better left as it stands than rebuilt from it.
        kLog.Error("undo record with {} tray values and insert index {} not used", length, Data.InsertIndex);
        return;
    }
    while (CardList.size() < length) {
        Card* tile = MakeTrayTile(CardList.size());
        if (!tile) return;
        CardList.emplace_back(tile);
    }
    while (CardList.size() > length) {
        if (Card* tile = CardList.back().Get()) Node::Destroy(tile->GetNode());
        CardList.pop_back();
    }

    const auto insert = static_cast<std::size_t>(Data.InsertIndex);
    Card* home = nullptr;
    for (std::size_t j = 0; j < CardList.size(); ++j) {
        Card* tile = CardList[j].Get();
        if (!tile) continue;
        if (j == insert) {
            home = tile;
            continue;
        }
        tile->CardBase::Init(Data.MergeCardList[j]);
        Tweens::LocalMove(tile->GetNode(), Slot(j > insert ? j - 1 : j), kShiftTime);
    }
    CardList.erase(CardList.begin() + static_cast<std::ptrdiff_t>(insert));
    if (home) {
        home->Init(Data.GroupIndex, Data.Value, Data.X, Data.Y, false);
        if (CardController* board = CardController::Instance()) board->CardMoveBack(home);
    }

    if (m_PendingMerge.IsRunning()) StopCoroutine(m_PendingMerge);
    m_PendingMerge = RoutineHandle();
    MergeCard();
}

void MergeController::Retrieve(const std::vector<HistoryData>& ReviveData) {
    if (ReviveData.empty()) return;
    Halt();
    CardController* board = CardController::Instance();
    for (std::size_t j = 0; j + 1 < ReviveData.size(); ++j) {
        const HistoryData& record = ReviveData[j];
        Card* tile = MakeTrayTile(j);
        if (!tile) continue;
        tile->Init(record.GroupIndex, record.Value, record.X, record.Y, false);
        if (board) board->CardMoveBack(tile);
    }
    RestoreFrom(ReviveData.back());
}

} // namespace pv
