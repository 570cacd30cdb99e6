#include "core/Card.h"

#include "audio/AudioModule.h"
#include "core/CardController.h"
#include "engine/tween/Tweens.h"
#include "services/ExtensionMethod.h"

namespace pv {
namespace {
constexpr float kPressedScale = 1.1f;
// The shake of a covered tile that was pressed: a few quick moves across, dying away.
constexpr float kRefuseTime = 0.3f;
constexpr float kRefuseReach = 12.0f;
constexpr int kRefuseVibrato = 30;
constexpr float kPressTime = 0.1f;
} // namespace

Card::Card() {
    ListenPointer(
        {PointerEventType::Down, PointerEventType::Up, PointerEventType::Enter, PointerEventType::Exit});
}

void Card::Init(std::int32_t GroupIdx, std::int32_t value, float X, float Y, bool TIsCover) {
    CardBase::Init(value);
    GroupIndex = GroupIdx;
    Vec2 = FloatVec2(X, Y);
    m_SlotGeneration = 0; // a new place: the board looks it up again
    RefreshState(CardState::Born);
    IsCover = TIsCover;
    m_MaskShown = !TIsCover; // whatever the template did, the mask is set now
    ShowMask(TIsCover);
}

void Card::SetSlibingIndex(std::int32_t Index) {
    OrderIndex = Index;
    GetNode()->SetSiblingIndex(Index);
}

void Card::RefreshCover(bool state) {
    CardController* board = CardController::Instance();
    IsCover = state && board && board->CheckCovered(this);
    ShowMask(IsCover);
}

void Card::ShowCardSuccess() {
    RefreshState(CardState::Active);
    RefreshCover(true);
}

bool Card::IsCanTouch() const {
    const CardController* board = CardController::Instance();
    return board && board->CheckPointCard() && !IsCover && m_State == CardState::Active &&
           board->TakesTap(*this);
}

void Card::ShowMask(bool show) {
    // Most re-tests change nothing; only a change looks the mask up.
    if (show == m_MaskShown) return;
    m_MaskShown = show;
    if (Node* mask = Mask.Get()) ExtensionMethod::SafeSetActive(mask, show);
}

void Card::ScaleTo(float scale) {
    if (m_ScaleTween) m_ScaleTween->Kill();
    m_ScaleTween = Tweens::Scale(GetNode(), scale, kPressTime);
}

void Card::Refuse() {
    // One shake at a time: a shake starts from where the tile stands, so a second one begun
    // mid-shake would leave the tile off its place.
    if (m_ShakeTween && m_ShakeTween->IsActive() && !m_ShakeTween->IsComplete()) return;
    m_ShakeTween =
        Tweens::ShakeLocalPosition(GetNode(), kRefuseTime, Vec3{kRefuseReach, 0, 0}, kRefuseVibrato, 0);
}

void Card::OnPointerDown(PointerEventData&) {
    if (!IsCanTouch()) {
        const CardController* board = CardController::Instance();
        if (IsCover && m_State == CardState::Active && board && board->CheckPointCard()) Refuse();
        return;
    }
    CardController* board = CardController::Instance();
    ScaleTo(kPressedScale);
    GetNode()->SetAsLastSibling();
    board->SelectCard = this;
    board->IsPointCardDown = true;
    AudioModule::Instance().PlayAudioEffect("click_tile");
}

void Card::OnPointerEnter(PointerEventData&) {
    CardController* board = CardController::Instance();
    if (!IsCanTouch() || !board->IsPointCardDown) return;
    ScaleTo(kPressedScale);
    board->SelectCard = this;
    GetNode()->SetAsLastSibling();
    AudioModule::Instance().PlayAudioEffect("click_tile");
}

void Card::OnPointerExit(PointerEventData&) {
    CardController* board = CardController::Instance();
    if (!IsCanTouch() || !board->IsPointCardDown) return;
    ScaleTo(1.0f);
    board->SelectCard = ComponentRef<Card>();
    GetNode()->SetSiblingIndex(OrderIndex);
}

void Card::OnPointerUp(PointerEventData&) {
    CardController* board = CardController::Instance();
    if (!board) return;
    if (!IsCanTouch()) {
        // The finger is off the screen whatever the tile can do now; a press left standing would
        // keep the prop buttons locked for the rest of the level.
        if (board->IsPointCardDown) {
            board->IsPointCardDown = false;
            board->SelectCard = ComponentRef<Card>();
            ScaleTo(1.0f);
            GetNode()->SetSiblingIndex(OrderIndex);
        }
        return;
    }
    ScaleTo(1.0f);
    board->IsPointCardDown = false;
    GetNode()->SetSiblingIndex(OrderIndex);
    board->MergeCard();
}

void Card::RefreshState(CardState TState) {
    // The board keeps what covers what; it only needs to look again when a tile starts or stops
    // counting as a cover.
    if ((m_State == CardState::MoveToMerge) != (TState == CardState::MoveToMerge)) ++s_coverChanges;
    m_State = TState;
}

void Card::OnDestroy() {
    ++s_coverChanges;
    CardBase::OnDestroy();
    Tweens::Kill(GetNode());
}

} // namespace pv
