// The cash balance on the game screen: adding to it, the header group and its information panel,
// and the floating button that leads to the cash reward window.
#include "core/GameController.h"

#include "audio/AudioModule.h"
#include "economy/CompletePanel.h"
#include "economy/GameDefine.h"
#include "economy/LevelData.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "services/AdsWrapper.h"
#include "services/AnalyticsManager.h"
#include "shell/GameManager.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationManager.h"
#include "ui/FloatingLabel.h"
#include "ui/SceneParts.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"

#include <array>
#include <string>
#include <vector>

namespace pv {
namespace {

// New money enters through UpdateBalance, which stores the sum in PlayerDataModule before it
// touches the header text; OnBalanceUIRefresh rebuilds the header from that stored value. The
// floating button is governed by two shared members, the pulse sequence and the owed flag: while
// the completion screen is up, a request to show becomes a debt, which ShowOwedBalanceThumbnail
// settles later. Tapping the button leads through a rewarded video, and its callback opens the
// cash window on a reward.
constexpr Logger kLog{"GameController"};
using SceneParts::SetActive;

constexpr float kAddRise = 150.0f;
constexpr float kAddTime = 1.0f;
// Start and length add up to kAddTime (0.8 + 0.2 = 1.0), so the label turns fully transparent just
// as its rise ends.
constexpr float kAddFadeAt = 0.8f;
constexpr float kAddFadeTime = 0.2f;

constexpr float kPanelGrowFrom = 0.7f;
constexpr float kPanelGrowTime = 0.25f;

// One loop lasts 2.0 + 0.3 + 0.2 + 2.0 = 4.5 s, so the button stays up for about 13.5 s in all.
constexpr int kPulseLoops = 3;
constexpr float kPulseWait = 2.0f;
constexpr float kPulseScale = 1.5f;
constexpr float kPulseGrow = 0.3f;
constexpr float kPulseShrink = 0.2f;

// `flag` is the preference key that turns 1 once `event` has been sent.
struct Threshold {
    int dollars;
    const char* flag;
    AnalyticsEvents event;
};
constexpr std::array<Threshold, 4> kThresholds{{
    {60, GameDefine::Balance60, AnalyticsEvents::LevelOfBalance60},
    {80, GameDefine::Balance80, AnalyticsEvents::LevelOfBalance80},
    {90, GameDefine::Balance90, AnalyticsEvents::LevelOfBalance90},
    {99, GameDefine::Balance99, AnalyticsEvents::LevelOfBalance99},
}};

// Falls back to the key itself when the current language has no text for it.
void NoVideoToast() {
    if (GameManager* manager = GameManager::Instance())
        manager->ShowMessage(LocalizationManager::Instance()
                                 .GetValue(LocalizationKeys::NoVideo)
                                 .value_or(LocalizationKeys::NoVideo));
}

} // namespace

void GameController::UpdateBalance(const Decimal& balance) {
    PlayerDataModule& player = PlayerDataModule::Instance();
    // The sum is checked before anything changes: when it is out of range, the stored balance, the
    // header and the marks all stay as they were.
    const std::optional<Decimal> sum = Decimal::Add(player.Balance(), balance);
    if (!sum) {
        kLog.Error("balance {} + {} is out of range; the balance stays", player.Balance().ToString(),
                   balance.ToString());
        return;
    }
    const Decimal now = *sum;
    player.SetBalance(now);
    if (Text* text = BalanceText.Get()) text->SetText(now.ToString());

    // The added amount floats up from the header and fades as it goes.
    if (const Node* model = BalanceAddObj.Get()) {
        const Vec3 from = model->LocalPosition();
        if (const auto added = FloatingLabel::Make("BalanceAdded", model->Parent(), *model, from,
                                                   "+ " + balance.ToString())) {
            // The callback runs a second later, so it holds a NodeRef and looks the label up then.
            const NodeRef floated(added.node);
            auto move = Tweens::Sequence();
            move->Append(Tweens::LocalMove(added.node, from + Vec3{0, kAddRise, 0}, kAddTime))
                .Insert(kAddFadeAt, Tweens::Fade(added.fade, 0.0f, kAddFadeTime))
                .AppendCallback([floated] { Node::Destroy(floated.Get()); });
            move->SetTarget(added.node);
        }
    }

    // Each mark is tested on its own, so one large addition can send several: going from 55 to 85
    // sends 60 and 80 and leaves 90 and 99 for later.
    for (const Threshold& mark : kThresholds) {
        if (PlayerPrefsUtil::GetInt(mark.flag, 0) == 1) continue;
        if (now < Decimal::FromInt(mark.dollars)) continue;
        AnalyticsManager::Instance().SendEvent(mark.event, std::to_string(player.CurrentLevel()));
        PlayerPrefsUtil::SetInt(mark.flag, 1);
    }
}

bool GameController::ShouldAddBalance() const {
    if (IsOldLevel || GameManager::GuideRunning() || LevelID < 0) return false;
    PlayerDataModule& player = PlayerDataModule::Instance();
    // A level without a record passes. With one, a single failure still earns, a second failure
    // ends it, and so does the first restart.
    if (const LevelData* record = player.GetLevelData(LevelID))
        if (record->FailCount > 1 || record->RetryCount > 0) return false;
    return player.ShowBalance();
}

bool GameController::CompleteScreenShown() const {
    const pv::CompletePanel* panel = CompletePanel.Get();
    return panel && panel->GetNode()->ActiveInHierarchy();
}

void GameController::KeepBalanceThumbnailForLater() {
    const Button* button = BalanceNewBtn.Get();
    // A button that is not showing leaves an existing debt untouched.
    if (!button || !button->GetNode()->ActiveSelf()) return;
    // Hiding clears the owed flag, so the flag must be set after this call, or the debt would be
    // lost.
    HideBalanceThumbnail();
    m_BalanceThumbnailOwed = true;
}

// The debt stays while the completion screen is still up; otherwise ShowBalanceThumbnail clears
// it, so it is paid once.
void GameController::ShowOwedBalanceThumbnail() {
    if (m_BalanceThumbnailOwed && !CompleteScreenShown()) ShowBalanceThumbnail();
}

void GameController::ShowBalanceThumbnail() {
    Button* button = BalanceNewBtn.Get();
    if (!button) return;
    if (CompleteScreenShown()) {
        HideBalanceThumbnail();
        m_BalanceThumbnailOwed = true;
        return;
    }
    m_BalanceThumbnailOwed = false;
    Node* node = button->GetNode();
    // A pulse cut short can leave the node anywhere up to 1.5 times its size, so the old sequence
    // is stopped before the scale is reset.
    if (m_BalanceNewPulse) m_BalanceNewPulse->Kill();
    node->localScale = Vec3{1, 1, 1};
    SetActive(node, true);
    const NodeRef ref(node);
    TweenPtr shrink = Tweens::Scale(node, 1.0f, kPulseShrink);
    shrink->SetEase(Ease::OutBack);
    m_BalanceNewPulse = Tweens::Sequence();
    m_BalanceNewPulse->AppendInterval(kPulseWait)
        .Append(Tweens::Scale(node, kPulseScale, kPulseGrow))
        .Append(shrink)
        .AppendInterval(kPulseWait)
        .SetLoops(kPulseLoops)
        .OnComplete([ref] {
            if (Node* n = ref.Get()) n->SetActive(false);
        });
    m_BalanceNewPulse->SetTarget(node);
}

void GameController::HideBalanceThumbnail() {
    m_BalanceThumbnailOwed = false;
    if (m_BalanceNewPulse) m_BalanceNewPulse->Kill();
    m_BalanceNewPulse.reset();
    if (Button* button = BalanceNewBtn.Get()) {
        button->GetNode()->localScale = Vec3{1, 1, 1};
        SetActive(button->GetNode(), false);
    }
}

// Wider than ShouldAddBalance, which accepts the ShowBalance mode alone: the group can be visible
// while merges earn nothing.
void GameController::RefreshBalanceObj() {
    const PlayerDataModule& player = PlayerDataModule::Instance();
    SetActive(BalanceObj, (player.ShowBalance() || player.ShowNewBalance()) && !GameManager::GuideRunning());
}

void GameController::OnBalanceUIRefresh(const EventInfo& /*info*/) {
    if (Text* text = BalanceText.Get()) text->SetText(PlayerDataModule::Instance().Balance().ToString());
    RefreshBalanceObj();
}

// The panel's amount is read on opening; UpdateBalance writes the header text only.
void GameController::OnBalanceBtnClick() {
    if (Text* text = BalancePanelText.Get())
        text->SetText("$" + PlayerDataModule::Instance().Balance().ToString());
    SetActive(BalancePanel, true);
    // The panel grows in as the other windows do.
    if (const Button* keep = KeepPlayBtn.Get())
        if (Node* panel = keep->GetNode()->Parent()) {
            Tweens::Kill(panel);
            // From() takes the current scale as the end value, so it must be 1 here: reopening
            // halfway through a growth would otherwise leave the panel too small.
            panel->localScale = Vec3{1, 1, 1};
            Tweens::Scale(panel, kPanelGrowFrom, kPanelGrowTime)->From().SetEase(Ease::OutBack);
        }
}

void GameController::OnKeepPlayBtnClick() {
    SetActive(BalancePanel, false);
}

void GameController::OnBalancePanelCloseBtnClick() {
    AudioModule::Instance().PlayClick();
    OnKeepPlayBtnClick();
}

void GameController::OnBalanceNewBtnClick() {
    AdsWrapper* ads = AdsWrapper::Instance();
    if (!ads || !ads->IsRewardAdReady()) {
        NoVideoToast();
        return;
    }
    // Reached only when a video is ready; without one the button keeps pulsing and can be tapped
    // again. From here on it is gone, even if the video brings no reward.
    HideBalanceThumbnail();
    ads->ShowVideo(
        [](bool rewarded) {
            if (rewarded) UIManager::Instance().ShowUI(UIPath::CashRewardPanel, {true});
        },
        nullptr, "Balance_Panel");
}

} // namespace pv
