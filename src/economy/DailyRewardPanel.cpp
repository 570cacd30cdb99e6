/*
 * Builds the gift window from named parts and runs it from the draw to the payout. The builder
 * lays out the nodes, and Awake finds them again by the same names. Start hides the prize, wires
 * the buttons and stores the draw in m_Info, which the later steps read. A tap on a gift plays the
 * box's own clip, while one sequence for the window moves the box and reveals prize, amount and
 * collect button at fixed times. Collecting grants m_Info and closes the window.
 */
#include "economy/DailyRewardPanel.h"

#include "audio/AudioModule.h"
#include "economy/DataManager.h"
#include "economy/RewardButtons.h"
#include "economy/RewardGrant.h"
#include "engine/base/Random.h"
#include "engine/res/Templates.h"
#include "engine/tween/ClipPlayer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/AnalyticsManager.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationText.h"
#include "ui/SceneParts.h"
#include "ui/SparkleBurst.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"
#include "ui/ViewBuilder.h"
#include "ui/WindowFrame.h"

#include <string>

#include <fmt/format.h>

namespace pv {
namespace {

using P = DailyRewardPanel::Part;
using V = ViewBuilder;
using SceneParts::FindNamed;
using SceneParts::FindPart;
using SceneParts::SetActive;

constexpr Vec2 kPanelSize{960, 1120};
constexpr Vec2 kPrompt{0, 340};
constexpr Vec2 kPromptSize{820, 90};
constexpr float kGiftY = 60;
constexpr float kGiftSpacing = 290;
constexpr float kGiftSize = 250;
constexpr Vec2 kPrize{0, 110};
constexpr Vec2 kGlowSize{680, 680};
constexpr Vec2 kCoinText{0, -130};
constexpr Vec2 kCollect{0, -380};
constexpr Vec2 kCollectSize{520, 150};

// The gift's flight and the prize's arrival, seconds from the tap.
constexpr float kFlight = 0.8f;
// Equal to kFlight, so the prize starts to grow as the gift lands. The later steps chain the same
// way: growth ends at 0.8 + 0.3 = 1.1, where the amount fades in, and that ends at 1.4, where the
// collect button grows until 1.7. Changing one time means moving those after it.
constexpr float kPrizeGrowAt = 0.8f;
constexpr float kPrizeGrow = 0.3f;
constexpr float kAmountAt = 1.1f;
constexpr float kAmountFade = 0.3f;
constexpr float kCollectAt = 1.4f;
constexpr float kCollectGrow = 0.3f;

// The opening clip of a gift box: a shake, a burst, and the box fading as its prize comes out.
constexpr float kShakeAngle = 12;
constexpr float kShakeStep = 0.07f;
constexpr float kBurstScale = 1.3f;
constexpr float kBurst = 0.18f;
// Counted from the start of the clip. The shake takes 0.07 + 0.14 + 0.14 + 0.07 = 0.42 and the
// burst ends at 0.6, so the fade runs from 0.7 to 1.0 and overlaps the prize growing from 0.8.
constexpr float kFadeAt = 0.7f;
constexpr float kFade = 0.3f;

constexpr Color kInk = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kGold = Color::Rgba8(0xF2, 0xB8, 0x2E);
constexpr Color kGlow = Color::Rgba8(0xFF, 0xD8, 0x5A, 0xB0);
constexpr Color kBoxes[] = {Color::Rgba8(0xE0, 0x4A, 0x5A), Color::Rgba8(0x4A, 0x8E, 0xE0),
                            Color::Rgba8(0x4C, 0xB8, 0x5A)};
constexpr const char* kBoxPictures[] = {"gift_box_red", "gift_box_blue", "gift_box_green"};

// The two middle swings get double time because they cross from one side to the other, 24 degrees
// against the 12 of the first and last; the box thus turns at an even pace and ends upright before
// it bursts.
SequencePtr OpenClip(Node* box) {
    auto clip = Tweens::Sequence();
    clip->Append(Tweens::RotateZ(box, kShakeAngle, kShakeStep))
        .Append(Tweens::RotateZ(box, -kShakeAngle, kShakeStep * 2))
        .Append(Tweens::RotateZ(box, kShakeAngle, kShakeStep * 2))
        .Append(Tweens::RotateZ(box, 0, kShakeStep))
        .Append(Tweens::Scale(box, kBurstScale, kBurst)->SetEase(Ease::OutBack).shared_from_this());
    if (CanvasGroup* group = box->GetComponent<CanvasGroup>())
        clip->Insert(kFadeAt, Tweens::Fade(group, 0.0f, kFade));
    return clip;
}

// Places the parts under the names that Awake searches for, so a part renamed or left out here
// leaves its reference empty there.
Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    WindowFrame frame =
        WindowFrame::Build(parent, "DailyRewardPanel", kPanelSize, LocalizationKeys::DailyGiftTitle, font);
    Node* content = frame.content;
    V::Localized(V::Label("Text", V::Place(P::Prompt, content, kPrompt, kPromptSize), font, 52, "", kInk),
                 LocalizationKeys::DailyGiftPick);

    Node* result = V::Place(P::ResultPage, content, {}, kPanelSize);
    V::Picture(V::Place("Glow", result, kPrize, kGlowSize), "glow", kGlow, kGlow);
    Node* coins = V::Place(P::RewardCoinObj, result, kPrize, {300, 300});
    V::Icon("Picture", coins, "coin_pile", {300, 300}, {}, kGold);
    Node* prop = V::Place(P::RewardPropObj, result, kPrize, {300, 300});
    Node* propImage = V::Place(P::RewardPropImage, prop, {}, {256, 256});
    auto* image = propImage->AddComponent<Image>();
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    Node* amount = V::Place(P::CoinText, result, kCoinText, {400, 110});
    // The group sits on the outer node and the text on a child, so the amount is hidden and faded
    // through the group without touching the text.
    amount->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    V::Label("Text", amount, font, 84, "", kInk);

    const float xs[] = {-kGiftSpacing, 0, kGiftSpacing};
    const char* names[] = {P::GiftButton1, P::GiftButton2, P::GiftButton3};
    // Names, positions, colours and pictures share one index, so each array needs three entries.
    // With centres 290 apart and boxes 250 wide, 40 stays free between neighbours.
    for (int i = 0; i < 3; ++i) {
        Node* gift = V::Place(names[i], content, {xs[i], kGiftY}, {kGiftSize, kGiftSize});
        Image* face = V::Picture(gift, kBoxPictures[i], kBoxes[i], V::kWhite, /*raycast=*/true);
        face->SetPreserveAspect(true);
        gift->AddComponent<Button>();
        gift->AddComponent<CanvasGroup>();
        gift->AddComponent<ClipPlayer>()->AddClip(DailyRewardPanel::OpenClip, OpenClip);
    }

    RewardButtons::Collect(P::CollecttButton, content, kCollect, kCollectSize, font, 60, kCollectSize);

    // Added once the parts stand under the root, since the window looks them up there.
    auto* window = frame.root->AddComponent<DailyRewardPanel>();
    WindowFrame::Attach(*window, frame);
    return frame.root;
}

} // namespace

void DailyRewardPanel::Register(Templates& templates, const std::shared_ptr<Font>& font) {
    templates.Register(UIPath::DailyRewardPanel, [font](Node* parent) { return Build(parent, font); });
}

DailyRewardData DailyRewardPanel::GetDailyRewardInfo() {
    return DailyRewardData::ForRoll(Random::Shared().Range(0, 100));
}

void DailyRewardPanel::Awake() {
    Node* root = GetNode();
    GiftButtons = {FindPart<Button>(root, P::GiftButton1), FindPart<Button>(root, P::GiftButton2),
                   FindPart<Button>(root, P::GiftButton3)};
    ResultPage = FindNamed(root, P::ResultPage);
    RewardCoinObj = FindNamed(root, P::RewardCoinObj);
    RewardPropObj = FindNamed(root, P::RewardPropObj);
    RewardPropImage = FindPart<Image>(root, P::RewardPropImage);
    // Two lookups, because "Text" is also the name of the prompt's label; searching inside
    // CoinText picks the right one.
    if (Node* amount = FindNamed(root, P::CoinText)) CoinText = FindPart<Text>(amount, "Text");
    CollecttButton = FindPart<Button>(root, P::CollecttButton);
    if (Node* prompt = FindNamed(root, P::Prompt)) Prompt = FindPart<Text>(prompt, "Text");
}

void DailyRewardPanel::Start() {
    AudioModule::Instance().PlayAudioEffect("daily_reward_dialog_show");
    // Both prizes start inactive and at zero scale: OnGiftClick activates the drawn one at once,
    // yet it stays unseen until the sequence scales it up.
    for (const NodeRef& prize : {RewardCoinObj, RewardPropObj}) {
        SetActive(prize, false);
        if (Node* node = prize.Get()) node->localScale = {0, 0, 0};
    }
    if (Node* amount = FindNamed(GetNode(), P::CoinText))
        if (CanvasGroup* group = amount->GetComponent<CanvasGroup>()) group->SetAlpha(0);
    if (Node* collect = NodeOf(CollecttButton)) collect->localScale = {0, 0, 0};

    // The listeners hold a reference that is resolved at each tap, not a plain pointer, so a tap
    // after the window has gone does nothing but click.
    const ComponentRef<DailyRewardPanel> self(this);
    for (int i = 0; i < 3; ++i)
        if (Button* gift = GiftButtons[i].Get())
            gift->onClick.AddListener([self, n = i + 1] {
                AudioModule::Instance().PlayClick();
                if (DailyRewardPanel* panel = self.Get()) panel->OnGiftClick(n);
            });
    SceneParts::Connect(CollecttButton, this, &DailyRewardPanel::OnCollect);

    // Drawn before the amount and the picture are filled in, as both depend on it.
    m_Info = GetDailyRewardInfo();
    if (Text* amount = CoinText.Get()) amount->SetText(fmt::format("+{}", m_Info.Count));
    if (!m_Info.IsCoin)
        if (Image* picture = RewardPropImage.Get())
            if (DataManager* catalogue = DataManager::Instance()) {
                // The coin picture is fixed when the window is built; a prop's depends on the
                // draw. The sprite goes in before SetNativeSize, which takes its size from it.
                picture->SetSprite(
                    catalogue->GetPropSprite(static_cast<std::int32_t>(m_Info.AsReward().Type)));
                picture->SetNativeSize();
            }
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::Show_DailyReward);
}

// The first valid tap wins: m_opened is set before anything else, so a second call returns here
// and cannot start another sequence.
void DailyRewardPanel::OnGiftClick(int n) {
    if (m_opened != 0 || n < 1 || n > 3) return;
    m_opened = n;
    // Only one gift opens.
    for (const auto& gift : GiftButtons)
        if (Button* b = gift.Get()) b->onClick.RemoveAllListeners();

    Node* chosen = NodeOf(GiftButtons[n - 1]);
    if (chosen)
        if (auto* clips = chosen->GetComponent<ClipPlayer>()) clips->Play(OpenClip);
    for (int i = 0; i < 3; ++i)
        if (i != n - 1) SetActive(NodeOf(GiftButtons[i]), false);

    // Activated now, though still at zero scale. A prop is aimed at through its image, coins
    // through their own node.
    Node* prize = (m_Info.IsCoin ? RewardCoinObj : RewardPropObj).Get();
    SetActive(prize, true);
    Node* target = m_Info.IsCoin ? prize : NodeOf(RewardPropImage);

    // Insert places each step at an absolute time, so a missing part drops only its own steps and
    // the others keep their moments.
    m_OnGiftCick = Tweens::Sequence();
    if (chosen && target)
        m_OnGiftCick->Insert(0, Tweens::Move(chosen, target->WorldPosition(), kFlight)
                                    ->SetEase(Ease::OutBack)
                                    .shared_from_this());
    m_OnGiftCick->InsertCallback(
        kPrizeGrowAt, [] { AudioModule::Instance().PlayAudioEffect("daily_rewardbox_reward_show"); });
    // Nothing is left to pick: the prompt greets the prize as it comes.
    m_OnGiftCick->InsertCallback(kPrizeGrowAt, [prompt = Prompt] {
        if (Text* text = prompt.Get())
            if (auto* localized = text->GetNode()->GetComponent<LocalizationText>()) {
                // SetKey takes no argument, so the new key has to be stored first.
                localized->KeyString = LocalizationKeys::GiftTitle;
                localized->SetKey();
            }
    });
    if (prize) m_OnGiftCick->Insert(kPrizeGrowAt, Tweens::Scale(prize, 1.0f, kPrizeGrow));
    // The burst is given the prize's parent together with its anchored position, which is measured
    // in that parent. The node is looked up again when the callback runs, as it may be gone by
    // then.
    if (prize)
        m_OnGiftCick->InsertCallback(kPrizeGrowAt, [at = NodeRef(prize)] {
            if (Node* p = at.Get()) SparkleBurst::Celebrate(p->Parent(), p->anchoredPosition);
        });
    if (Node* amount = FindNamed(GetNode(), P::CoinText))
        if (CanvasGroup* group = amount->GetComponent<CanvasGroup>())
            m_OnGiftCick->Insert(kAmountAt, Tweens::Fade(group, 1.0f, kAmountFade));
    if (Node* collect = NodeOf(CollecttButton))
        m_OnGiftCick->Insert(kCollectAt, Tweens::Scale(collect, 1.0f, kCollectGrow));
    m_OnGiftCick->SetTarget(GetNode());

    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::Click_DailyReard_Gift, std::to_string(n));
}

// The flag goes up before the grant, so a second tap while the window closes cannot pay the prize
// twice.
void DailyRewardPanel::OnCollect() {
    if (m_collected) return;
    m_collected = true;
    AudioModule::Instance().PlayClick();
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::Click_DailyReard_Collect);
    RewardGrant::Grant({m_Info.AsReward()});
    UIManager::Instance().CloseUI(this);
}

// The sequence can still be running when the window goes, for it lasts 1.7 seconds from the tap;
// it is null if no gift was opened.
void DailyRewardPanel::OnDestroy() {
    if (m_OnGiftCick && m_OnGiftCick->IsActive()) m_OnGiftCick->Kill();
    m_OnGiftCick.reset();
}

} // namespace pv
