/*
 * Shows one of two pages over the same window: an offer with the current balance, or a drawn cash
 * reward waiting to be collected. OnShow picks the page from its bool argument, and a watched
 * video turns the offer into the reward through ShowReward. Drawing and granting are separate
 * steps: ShowReward fixes the amount and moves the table on, Grant adds it to the balance. The
 * flags m_Drawn, m_Granted and m_Answered keep these steps from repeating, whichever of Collect,
 * Close or another way out ends the window.
 */
#include "economy/CashRewardPanel.h"

#include "audio/AudioModule.h"
#include "core/GameController.h"
#include "economy/DataManager.h"
#include "economy/PlayerDataModule.h"
#include "economy/RewardButtons.h"
#include "engine/base/Log.h"
#include "engine/res/Templates.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/AdsWrapper.h"
#include "services/AnalyticsManager.h"
#include "shell/GameManager.h"
#include "text/LocalizationKeys.h"
#include "ui/SceneParts.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"
#include "ui/ViewBuilder.h"
#include "ui/WindowFrame.h"

#include <any>

#include <fmt/format.h>

namespace pv {
namespace {

constexpr Logger kLog{"CashRewardPanel"};
using P = CashRewardPanel::Part;
using V = ViewBuilder;
using SceneParts::FindNamed;
using SceneParts::FindPart;
using SceneParts::SetActive;

constexpr Vec2 kPanelSize{880, 1000};
constexpr Vec2 kIcon{0, 210};
constexpr Vec2 kIconSize{340, 340};
constexpr Vec2 kGlowSize{600, 600};
constexpr Vec2 kCaption{0, 0};
constexpr Vec2 kAmount{0, -90};
constexpr Vec2 kAmountSize{760, 120};
constexpr Vec2 kOffer{0, -190};
constexpr Vec2 kButton{0, -330};
constexpr Vec2 kButtonSize{600, 160};
constexpr float kGlowTurnSeconds = 12;
constexpr float kAmountPop = 1.2f;
constexpr float kAmountPopTime = 0.25f;

constexpr Color kInk = Color::Rgba8(0x5A, 0x2D, 0x5C);
constexpr Color kGlow = Color::Rgba8(0xFF, 0xE0, 0x6A, 0xB0);
constexpr Color kCash = Color::Rgba8(0x3C, 0xB0, 0x5A);

Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    WindowFrame frame = WindowFrame::Build(parent, "CashRewardPanel", kPanelSize,
                                           LocalizationKeys::CashRewardTitle, font, /*closeButton=*/true);
    Node* content = frame.content;
    Node* glow = V::Place("Glow", content, kIcon, kGlowSize);
    V::Picture(glow, "glow", kGlow, kGlow);
    Tweens::RotateZ(glow, 360, kGlowTurnSeconds, RotateMode::FastBeyond360)
        ->SetEase(Ease::Linear)
        .SetLoops(-1);
    V::Picture(V::Place("CashIcon", content, kIcon, kIconSize), "cash_stack", kCash);

    // The offer page: what the player holds now, and what a video brings.
    Node* current = V::Place(P::CurrentBalanceObj, content, kCaption, {760, 80});
    V::Localized(V::Label("Caption", current, font, 44, "", kInk), LocalizationKeys::CurrentBalance);
    // The offer text is a child of the caption node, so its place is given relative to that: (0,
    // -190) minus (0, 0) is (0, -190). It also means that hiding CurrentBalanceObj hides the offer
    // along with the caption.
    V::Localized(V::Label("Offer", V::Place("Offer", current, kOffer - kCaption, {760, 90}), font, 38, "",
                          kInk,
                          /*wrap=*/true),
                 LocalizationKeys::CashWatchOffer);

    // This label belongs to both pages and sits outside CurrentBalanceObj for that reason: the
    // offer writes the balance into it, the reward page the drawn amount.
    V::Label(P::BalanceText, V::Place("Amount", content, kAmount, kAmountSize), font, 84, "", kInk);

    RewardButtons::WatchVideo(P::WatchAdBtn, content, kButton, kButtonSize, font);

    // Collect lies exactly where the video button does, so only one of the two may be active at a
    // time. It starts hidden; OnShow and ShowReward switch them as a pair.
    RewardButtons::Collect(P::CollectBtn, content, kButton, kButtonSize, font, 56, {520, 100})
        ->SetActive(false);

    auto* window = frame.root->AddComponent<CashRewardPanel>();
    WindowFrame::Attach(*window, frame);
    return frame.root;
}

} // namespace

void CashRewardPanel::Register(Templates& templates, const std::shared_ptr<Font>& font) {
    templates.Register(UIPath::CashRewardPanel, [font](Node* parent) { return Build(parent, font); });
}

void CashRewardPanel::Awake() {
    Node* root = GetNode();
    CloseBtn = FindPart<Button>(root, P::CloseBtn);
    WatchAdBtn = FindPart<Button>(root, P::WatchAdBtn);
    CollectBtn = FindPart<Button>(root, P::CollectBtn);
    BalanceText = FindPart<Text>(root, P::BalanceText);
    CurrentBalanceObj = FindNamed(root, P::CurrentBalanceObj);
}

void CashRewardPanel::OnShow(const UIParams& Parm) {
    // Null stands for no argument or one that is not exactly a bool; an int 1 would count as
    // missing too. That case is logged and then handled like false.
    const bool* now = Parm.empty() ? nullptr : std::any_cast<bool>(&Parm[0]);
    if (!now) kLog.Error("opened without a page to show; shows the offer");
    if (now && *now) {
        ShowReward();
    } else {
        if (Text* text = BalanceText.Get())
            text->SetText(fmt::format("${}", PlayerDataModule::Instance().Balance().ToString()));
        SetActive(CurrentBalanceObj, true);
        SetActive(WatchAdBtn, true);
        SetActive(CollectBtn, false);
    }
    // The floating button goes away while the window is open. CloseWithoutCollect brings it back
    // when the player leaves without a drawn reward.
    if (GameController* game = GameController::Instance()) game->HideBalanceThumbnail();
}

void CashRewardPanel::Start() {
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShowCashRewardPanel);
    SceneParts::Connect(CloseBtn, this, &CashRewardPanel::OnCloseClick);
    SceneParts::Connect(WatchAdBtn, this, &CashRewardPanel::OnWatchAdClick);
    SceneParts::Connect(CollectBtn, this, &CashRewardPanel::OnCollectClick);
}

void CashRewardPanel::ShowReward() {
    // A second call must not draw again, since each draw uses up one step of the table.
    if (m_Drawn) return;
    m_Drawn = true;
    SetActive(CurrentBalanceObj, false);
    SetActive(WatchAdBtn, false);
    SetActive(CollectBtn, true);
    PlayerDataModule& player = PlayerDataModule::Instance();
    // The amount is read at the old level, before the level is raised below. At balance level 3
    // the player gets the cash of level 3, and the next window will draw level 4.
    BalanceAdded = DataManager::GetLevelCash(player.BalanceLevel());
    if (Text* text = BalanceText.Get()) {
        text->SetText("<color=#1FC721>+ $" + BalanceAdded.ToString() + "</color>");
        // From() swaps the ends of the tween: the number starts at 1.2 times its size and settles
        // back to the scale it has now.
        Tweens::Scale(text->GetNode(), kAmountPop, kAmountPopTime)->From().SetEase(Ease::OutBack);
    }
    player.SetBalanceLevel(player.BalanceLevel() + 1);
    AudioModule::Instance().PlayAudioEffect("complete_rewardbox");
}

void CashRewardPanel::Grant() {
    // Without a draw there is nothing to add, and a second call ends here. The flag is set before
    // any balance work, so a call that came back in during the update would stop as well.
    if (m_Granted || !m_Drawn) return;
    m_Granted = true;
    // A table reward of zero leaves the balance alone, yet the window still counts as granted.
    if (BalanceAdded <= Decimal()) return;
    if (GameController* game = GameController::Instance()) {
        // With a game screen the amount goes through it; the direct write to the player data below
        // is only for running without one. Doing both would add the reward twice.
        game->UpdateBalance(BalanceAdded);
        return;
    }
    PlayerDataModule& player = PlayerDataModule::Instance();
    player.SetBalance(player.Balance() + BalanceAdded);
}

void CashRewardPanel::OnWatchAdClick() {
    AudioModule::Instance().PlayClick();
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::WatchAdClick);
    AdsWrapper* ads = AdsWrapper::Instance();
    // No ads service and no loaded video are answered alike: a message, with the offer left open
    // for another try.
    if (!ads || !ads->IsRewardAdReady()) {
        GameManager::ShowLocalizedMessage(LocalizationKeys::NoVideo);
        return;
    }
    // The callback may run after the window has gone, so it asks the reference for the panel
    // instead of holding a bare pointer.
    const ComponentRef<CashRewardPanel> self(this);
    ads->ShowVideo(
        [self](bool rewarded) {
            // Closed before the reward: the offer stays as it was.
            if (!rewarded) return;
            if (CashRewardPanel* panel = self.Get()) panel->ShowReward();
        },
        nullptr, AdPlacementName);
}

void CashRewardPanel::OnCollectClick() {
    AudioModule::Instance().PlayClick();
    // Set before CloseUI, because OnCloseOver looks at it: unset, a collected window would also
    // run the close path and send the close event.
    m_Answered = true;
    UIManager::Instance().CloseUI(this);
    Grant();
    // Sent after Grant, whereas the close path sends its event before granting.
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::CashCollectButtonClick,
                                           PlayerDataModule::Instance().Balance().ToString());
}

void CashRewardPanel::OnCloseClick() {
    AudioModule::Instance().PlayClick();
    // The close path is run by hand below, so OnCloseOver must find the window answered and not
    // run it a second time.
    m_Answered = true;
    UIManager::Instance().CloseUI(this);
    CloseWithoutCollect();
}

void CashRewardPanel::CloseWithoutCollect() {
    if (m_Drawn) {
        // A drawn reward is the player's however the window goes.
        AnalyticsManager::Instance().SendEvent(AnalyticsEvents::CashCloseButtonClick,
                                               PlayerDataModule::Instance().Balance().ToString());
        Grant();
        return;
    }
    // The value "0" marks a window closed with no reward drawn; with one drawn, the event carries
    // the balance instead.
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::CashCloseButtonClick, "0");
    if (GameController* game = GameController::Instance()) game->ShowBalanceThumbnail();
}

// Runs for every way of closing that reaches it, but acts only when neither button has answered. A
// drawn reward is then granted just as after Close.
void CashRewardPanel::OnCloseOver() {
    // Closed some other way (the back key, the window manager closing everything).
    if (!m_Answered) CloseWithoutCollect();
}

} // namespace pv
