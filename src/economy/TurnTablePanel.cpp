/*
 * Runs the prize wheel window from its construction to the payment. Build makes the named parts
 * that Awake looks up. StartRotate draws the sector first and then animates the wheel to it;
 * OnRotateFinish puts the prize in m_ItemData and ShowSuccessUI turns to the result page. From
 * there the player may multiply it by a video, collect it, and spin again by another video while
 * spins are left. A filled m_ItemData means a prize is owed: AddReward empties it and grants, and
 * both OnClose and OnDestroy call SettlePrize and AddReward, so a spin cut short is paid too.
 */
#include "economy/TurnTablePanel.h"

#include "audio/AudioModule.h"
#include "core/GameController.h"
#include "economy/DataManager.h"
#include "economy/RewardButtons.h"
#include "economy/RewardData.h"
#include "economy/RewardGrant.h"
#include "economy/TurntableItem.h"
#include "economy/TurntableNeedle.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/res/Templates.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/OverlapArea.h"
#include "engine/ui/Text.h"
#include "services/AdPlacement.h"
#include "services/AdsWrapper.h"
#include "services/AnalyticsManager.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "shell/GameManager.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationManager.h"
#include "ui/SceneParts.h"
#include "ui/SparkleBurst.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"
#include "ui/ViewBuilder.h"
#include "ui/WindowFrame.h"
#include "ui/r.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

namespace pv {
namespace {

constexpr Logger kLog{"TurnTablePanel"};

using P = TurnTablePanel::Part;
using V = ViewBuilder;
using SceneParts::FindNamed;
using SceneParts::FindPart;
using SceneParts::SetActive;

constexpr Vec2 kPanelSize{1000, 1300};
constexpr const char* kFreeSpin = "FreeSpinText";
constexpr Vec2 kWheelCentre{0, 90};
constexpr float kWheelSize = 760;
// Degrees a second the rays behind a prize turn.
constexpr float kRaysSpeed = 24;
constexpr float kIconRadius = 250;
constexpr float kLabelRadius = 160;
// Measured from the wheel's centre: a peg reaches out to 352 + 15 = 367, inside the plate's half
// size of 380.
constexpr float kPegRadius = 352;
constexpr float kPegSize = 30;
// The 90 repeats the y of kWheelCentre, so moving the wheel means changing both; the needle stands
// 372 above the centre.
constexpr Vec2 kNeedle{0, 90 + 372};
constexpr Vec2 kNeedleSize{96, 132};
constexpr float kHubSize = 230;
constexpr float kSpinSize = 170;
constexpr Vec2 kWatch{0, -395};
constexpr Vec2 kWatchSize{700, 150};
constexpr Vec2 kCollect{0, -555};
constexpr Vec2 kCollectSize{460, 130};
constexpr Vec2 kSpinAgain{0, -440};
constexpr Vec2 kSpinAgainSize{700, 150};
// The video mark at the left end of a video button; the caption takes the room right of it.
constexpr Vec2 kVideoMark{-265, 6};
constexpr Vec2 kVideoMarkSize{84, 84};
constexpr Vec2 kSpinAgainCaption{40, 6};
constexpr Vec2 kSpinAgainCaptionSize{500, 90};

// Page animations, seconds.
constexpr float kResultGrow = 0.4f;
constexpr float kBackToWheel = 0.3f;
constexpr float kAmountFade = 0.4f;
constexpr float kAmountIn = 0.1f;
constexpr float kAmountShrink = 0.4f;
constexpr float kAmountScale = 2.0f;
constexpr float kCollectAfterDouble = 0.5f;

constexpr Color kInk = Color::Rgba8(0x5A, 0x2D, 0x5C);
constexpr Color kGreen = Color::Rgba8(0x5C, 0xC4, 0x6A);
constexpr Color kOrange = Color::Rgba8(0xFF, 0x9A, 0x3C);
constexpr Color kGold = Color::Rgba8(0xFF, 0xC9, 0x3C);
constexpr Color kGlow = Color::Rgba8(0xFF, 0xD8, 0x5A, 0xB0);
constexpr Color kLabel = Color::Rgba8(0xFF, 0xFF, 0xFF);

// The sectors' prizes: props by two, coins from 20 to 80; the little 20 triples when multiplied,
// so no multiplied prize is below 40 coins. The cash sector pays 100 coins and is never drawn.
const std::array<TurntableItemData, TurnTablePanel::kSectors> kSectorPrizes = {{
    {TurntableType::BackProp, 2, 2},
    {TurntableType::Coins20, 20, 3},
    {TurntableType::TipProp, 2, 2},
    {TurntableType::Coins40, 40, 2},
    {TurntableType::ShuffleProp, 2, 2},
    {TurntableType::Coins60, 60, 2},
    {TurntableType::Coins80, 80, 2},
    {TurntableType::Money, 100, 2},
}};

// The coin sectors and the cash sector fall to the default, so a cash prize is granted as coins.
RewardIcon IconOf(TurntableType type) {
    switch (type) {
    case TurntableType::BackProp:
        return RewardIcon::Back;
    case TurntableType::TipProp:
        return RewardIcon::Tip;
    case TurntableType::ShuffleProp:
        return RewardIcon::Shuffle;
    default:
        return RewardIcon::Coin;
    }
}

// Null without a catalogue; ShowSuccessUI then keeps the picture it has.
std::shared_ptr<const Sprite> PrizeSprite(RewardIcon icon) {
    DataManager* catalogue = DataManager::Instance();
    return catalogue ? catalogue->GetPropSprite(static_cast<std::int32_t>(icon)) : nullptr;
}

// The centre of sector `index` on the unturned wheel, counter-clockwise from the right: sector 0 at
// the top, under the needle.
float SectorDegrees(int index) {
    // With 45-degree sectors, sector 1 is at 135 degrees and sector 2 at 180, the left side.
    return 90.0f + TurnTablePanel::kSectorDegrees * static_cast<float>(index);
}

// Angles run counter-clockwise from the right, so 90 degrees gives (0, radius).
Vec2 Polar(float radius, float degrees) {
    const float a = degrees * 3.14159265358979323846f / 180.0f;
    return {radius * std::cos(a), radius * std::sin(a)};
}

Text* Caption(Node* button, const std::shared_ptr<Font>& font, int size, const char* key, Vec2 area,
              Vec2 at = {0, 6}) {
    Text* text = V::Label("Text", V::Place("Caption", button, at, area), font, size);
    if (key) V::Localized(text, key);
    return text;
}

void BuildSectors(Node* wheel, const std::shared_ptr<Font>& font) {
    for (int i = 0; i < TurnTablePanel::kSectors; ++i) {
        const TurntableItemData& data = kSectorPrizes[static_cast<std::size_t>(i)];
        const float at = SectorDegrees(i);
        // Each sector is a node turned so that its "up" points out of the wheel.
        Node* sector =
            V::Place(std::string(P::Sector) + std::to_string(i), wheel, {}, {kWheelSize, kWheelSize});
        // Sector 0 is not turned and, with 45-degree sectors, sector 2 is turned by 90 degrees, so
        // children placed at (0, radius) land on the spoke of their own sector.
        sector->localRotationZ = at - 90.0f;
        auto* item = sector->AddComponent<TurntableItem>();
        item->Data = data;
        const RewardIcon icon = IconOf(data.type);
        item->IconImage =
            V::Icon("IconImage", sector, PrizeSprite(icon), {130, 130}, {0, kIconRadius}, kGold);
        if (data.type == TurntableType::Money)
            item->MoneyImage2 = V::Icon("MoneyImage2", sector, V::FindSprite("wheel_cash"), {150, 110},
                                        {0, kIconRadius}, kGreen);
        item->CountText = V::Label("CountText", V::Place("Count", sector, {0, kLabelRadius}, {200, 70}), font,
                                   50, "", kLabel);
        // A peg on the rim at the sector's leading edge.
        Node* peg = V::Place("Peg", wheel, Polar(kPegRadius, at + TurnTablePanel::kSectorDegrees / 2),
                             {kPegSize, kPegSize});
        V::Picture(peg, "wheel_peg", V::kWhite);
        // The tag and the round area mark this as a peg for TurntableNeedle, which defines the
        // tag.
        peg->SetTag(TurntableNeedle::PegTag);
        peg->AddComponent<OverlapArea>()->SetCircle(kPegSize / 2);
    }
}

// The Part names are the contract with Awake, which finds the pieces by them; rename or re-nest
// one only together with its lookup.
Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    WindowFrame frame = WindowFrame::Build(parent, "TurnTablePanel", kPanelSize, LocalizationKeys::WheelTitle,
                                           font, /*closeButton=*/true);
    Node* content = frame.content;

    Node* wheel = V::Place(P::RotateObj, content, kWheelCentre, {kWheelSize, kWheelSize});
    V::Picture(wheel, "wheel_plate", kGold);
    BuildSectors(wheel, font);

    Node* hub = V::Place(P::CenterImage, content, kWheelCentre, {kHubSize, kHubSize});
    V::Picture(hub, "wheel_hub", kGold);
    Node* spin = V::MakeButton(P::RotateButton, hub, {0, -6}, {kSpinSize, kSpinSize}, "wheel_spin", kGreen);
    Caption(spin, font, 46, LocalizationKeys::WheelSpin, {kSpinSize - 16, 80});
    V::Jelly(spin, "wheel_spin", kGreen);

    Node* needle = V::Place(P::PlateNeedle, content, kNeedle, kNeedleSize);
    // The needle turns about its top, where it is pinned to the frame.
    needle->pivot = {0.5f, 0.85f};
    V::Picture(needle, "wheel_needle", Color::Rgba8(0xF0, 0x5A, 0x5E));
    // The contact point: where the pegs of the rim pass under the needle's head.
    Node* tip = V::Place("Tip", needle, {0, 26}, {24, 36});
    tip->AddComponent<OverlapArea>();
    needle->AddComponent<TurntableNeedle>();

    Node* result = V::Place(P::SuccessPan, content, kWheelCentre, {kWheelSize, kWheelSize});
    Node* rays = V::Place("Rays", result, {0, 40}, {720, 720});
    V::Picture(rays, "wheel_rays", kGlow, kGlow);
    // The rays turn slowly behind the prize.
    auto* spinner = rays->AddComponent<r>();
    spinner->speed = kRaysSpeed;
    spinner->ReverseZ = true;
    V::Localized(V::Label("Text", V::Place("Caption", result, {0, 300}, {820, 100}), font, 64, "", kInk),
                 LocalizationKeys::GiftTitle);
    Node* coins = V::Place(P::CoinObj, result, {0, 50}, {300, 300});
    V::Icon("Picture", coins, PrizeSprite(RewardIcon::Coin), {300, 300}, {}, kGold);
    Node* prop = V::Place(P::PropObj, result, {0, 50}, {300, 300});
    Node* propImage = V::Place(P::PropImage, prop, {}, {280, 280});
    auto* image = propImage->AddComponent<Image>();
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    Node* amount = V::Place(P::SuccessText, result, {0, -190}, {500, 130});
    // The group sits on the parent of the label, where OnDoubledSuccess looks for it to fade the
    // amount and scale it.
    amount->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    V::Label("Text", amount, font, 96, "", kInk);

    // Under the wheel until the first spin: the spin is free.
    V::Localized(V::Label("Text", V::Place(kFreeSpin, content, {0, -420}, {820, 100}), font, 60, "", kInk),
                 LocalizationKeys::WheelFreeSpin);

    Node* watch = V::MakeButton(P::WatchAdButton, content, kWatch, kWatchSize, "button_orange", kOrange);
    V::Icon("Video", watch, "video", kVideoMarkSize, kVideoMark);
    Text* multiply = V::Label("Text", V::Place("Caption", watch, {-20, 6}, {380, 90}), font, 48);
    V::Localized(multiply, LocalizationKeys::WheelMultiply);
    Node* rate = V::Place(P::RateText, watch, {250, 6}, {110, 90});
    // Stands until a spin ends; OnRotateFinish then writes the prize's own rate.
    V::Label("Text", rate, font, 58, "x2", kLabel);

    RewardButtons::Collect(P::ColletTextButton, content, kCollect, kCollectSize, font, 54, {400, 90},
                           /*jelly=*/false);

    Node* again =
        V::MakeButton(P::SpinAgainButton, content, kSpinAgain, kSpinAgainSize, "button_orange", kOrange);
    V::Icon("Video", again, "video", kVideoMarkSize, kVideoMark);
    // No key: CollectTextClick writes this caption, because it carries the count of spins left.
    Caption(again, font, 50, nullptr, kSpinAgainCaptionSize, kSpinAgainCaption);

    // Added after the parts exist, as Awake searches the tree for them.
    auto* window = frame.root->AddComponent<TurnTablePanel>();
    WindowFrame::Attach(*window, frame);
    return frame.root;
}

void ScaleNode(const NodeRef& ref, float s) {
    if (Node* node = ref.Get()) node->localScale = {s, s, s};
}

void AskInterstitial() {
    if (GameController* game = GameController::Instance())
        game->ShowInterstitialAd(AdPlacement::Interstitital::TurnTable_Collect);
}

} // namespace

const std::array<TurntableItemData, TurnTablePanel::kSectors>& TurnTablePanel::DefaultSectors() {
    return kSectorPrizes;
}

int TurnTablePanel::DrawIndex(Random& random) {
    return random.Range(0, kSectors - 1);
}

// Turning the wheel by minus the sector's own offset brings that sector under the needle: index 2
// with 45-degree sectors centres on -90. The random spread stops kEdgeMargin short of both
// borders, which keeps the needle off the pegs between two prizes.
float TurnTablePanel::DrawAngle(Random& random, int index) {
    const float centre = -kSectorDegrees * static_cast<float>(index);
    const float half = kSectorDegrees / 2 - kEdgeMargin;
    return random.Range(centre - half, centre + half);
}

// StartRotate uses the number twice, to speed up and to slow down, so on a fresh wheel a draw of 5
// makes ten whole turns besides the final angle.
int TurnTablePanel::DrawTurns(Random& random) {
    return random.Range(4, 8);
}

void TurnTablePanel::Register(Templates& templates, const std::shared_ptr<Font>& font) {
    // The lambda holds its own reference to the font, which therefore lives as long as the
    // template.
    templates.Register(UIPath::TurnTablePanel, [font](Node* parent) { return Build(parent, font); });
}

// Fills the references from the tree. Several labels share the name "Text", so each is searched
// for under its named parent rather than from the root.
void TurnTablePanel::Awake() {
    Node* root = GetNode();
    RotateButton = FindPart<Button>(root, P::RotateButton);
    WatchAdButton = FindPart<Button>(root, P::WatchAdButton);
    ColletTextButton = FindPart<Button>(root, P::ColletTextButton);
    CloseButton = FindPart<Button>(root, WindowFrame::CloseBtn);
    SpinAgainButton = FindPart<Button>(root, P::SpinAgainButton);
    if (Button* again = SpinAgainButton.Get())
        if (Node* caption = again->GetNode()->Find("Caption/Text"))
            SpinAgainText = caption->GetComponent<Text>();
    RotateObj = FindNamed(root, P::RotateObj);
    CenterImage = FindNamed(root, P::CenterImage);
    if (Node* rate = FindNamed(root, P::RateText)) RateText = FindPart<Text>(rate, "Text");
    SuccessPan = FindNamed(root, P::SuccessPan);
    CoinObj = FindNamed(root, P::CoinObj);
    PropObj = FindNamed(root, P::PropObj);
    PropImage = FindPart<Image>(root, P::PropImage);
    if (Node* amount = FindNamed(root, P::SuccessText)) SuccessText = FindPart<Text>(amount, "Text");
    if (Node* needle = FindNamed(root, P::PlateNeedle)) PlateNeedle = needle->GetComponent<TurntableNeedle>();
    // The sectors' prizes as the template set them.
    if (Node* wheel = RotateObj.Get())
        for (int i = 0; i < kSectors; ++i)
            if (Node* sector = wheel->Find(std::string(P::Sector) + std::to_string(i)))
                if (auto* item = sector->GetComponent<TurntableItem>())
                    TurntableList[static_cast<std::size_t>(i)] = item->Data;
}

void TurnTablePanel::Start() {
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::TurnTable_Show);
    SceneParts::Connect(RotateButton, this, &TurnTablePanel::StartRotate);
    SceneParts::Connect(WatchAdButton, this, &TurnTablePanel::DoubledClick);
    SceneParts::Connect(ColletTextButton, this, &TurnTablePanel::CollectButtonClick);
    SceneParts::Connect(SpinAgainButton, this, &TurnTablePanel::SpinAgainClick);
    SceneParts::Connect(CloseButton, this, &TurnTablePanel::CloseClick);
    // The result page is hidden by scale, not by activity, because ShowSuccessUI grows it from 0
    // to 1.
    ScaleNode(SuccessPan, 0);
    if (TurntableNeedle* needle = PlateNeedle.Get()) needle->SetAudioState(false);
    SetActive(CoinObj, false);
    SetActive(PropObj, false);
    // Nothing to collect, multiply or spin again before the first spin.
    SetActive(WatchAdButton, false);
    SetActive(ColletTextButton, false);
    SetActive(SpinAgainButton, false);
}

void TurnTablePanel::StartRotate() {
    // One spin at a time. After a prize the state is End, which lets OnSpinAgainSuccess start the
    // next.
    if (CurPlateState == PlateState::Rotate || IsClosing()) return;
    AudioModule::Instance().PlayClick();
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::TurnTable_Spin_Click);
    SetActive(RotateButton, false);
    SetActive(FindNamed(GetNode(), kFreeSpin), false);

    Random& random = Random::Shared();
    // The result is settled before anything moves: SelectIndex names the prize and Angle just
    // makes the wheel agree. That lets SettlePrize pay a spin that never finishes.
    SelectIndex = DrawIndex(random);
    kLog.Debug("spin draws {}", TurntableTypeName(static_cast<TurntableType>(SelectIndex)));
    Angle = DrawAngle(random, SelectIndex);
    ++SpinNum;
    CurPlateState = PlateState::Rotate;
    if (TurntableNeedle* needle = PlateNeedle.Get()) needle->SetAudioState(true);

    Node* wheel = RotateObj.Get();
    if (!wheel) {
        // Without a wheel there is nothing to animate, but the prize is still shown; the state is
        // already Rotate, as OnRotateFinish requires.
        OnRotateFinish();
        return;
    }
    const int turns = DrawTurns(random);
    const float wound = -360.0f * static_cast<float>(turns);
    const ComponentRef<TurnTablePanel> self(this);
    // Speed up through whole turns to stand upright again, then wind down the same turns more into
    // the drawn sector.
    m_spin = Tweens::RotateZ(wheel, wound, kSpeedUpSeconds, RotateMode::FastBeyond360);
    // Easing in and then out puts the highest speed where the two tweens meet. The callbacks hold
    // a ComponentRef and do nothing if the window is gone.
    m_spin->SetEase(Ease::InQuint).OnComplete([self, wound] {
        TurnTablePanel* panel = self.Get();
        Node* plate = panel ? panel->RotateObj.Get() : nullptr;
        if (!plate) return;
        // The first tween ended on whole turns, so resetting to 0 shows no jump. The second then
        // counts from upright: Angle -90 with five turns goes to -1890, which looks the same as
        // -90.
        plate->localRotationZ = 0;
        panel->m_spin =
            Tweens::RotateZ(plate, panel->Angle + wound, kSlowDownSeconds, RotateMode::FastBeyond360);
        panel->m_spin->SetEase(Ease::OutQuint).OnComplete([self] {
            if (TurnTablePanel* p = self.Get()) p->OnRotateFinish();
        });
    });
}

void TurnTablePanel::OnRotateFinish() {
    // Lets a spin end once; after SettlePrize has ended it, a late callback changes nothing.
    if (CurPlateState != PlateState::Rotate) return;
    CurPlateState = PlateState::End;
    if (TurntableNeedle* needle = PlateNeedle.Get()) needle->SetAudioState(false);
    // From here on the prize is owed until AddReward takes it.
    m_ItemData = TurntableList[static_cast<std::size_t>(SelectIndex)];
    kLog.Debug("wheel stops on {}", TurntableTypeName(m_ItemData->type));
    SetActive(ColletTextButton, true);
    SetActive(WatchAdButton, true);
    SetActive(RotateButton, false);
    if (Text* rate = RateText.Get()) rate->SetText(fmt::format("x{}", m_ItemData->rate));
    ShowSuccessUI();
}

void TurnTablePanel::ShowSuccessUI() {
    if (!m_ItemData) return;
    AudioModule::Instance().PlayAudioEffect("daily_rewardbox_reward_show");
    TurntableItemData& prize = *m_ItemData;
    // The cash count is set to 100 in the pending prize and in the sector's entry, whatever the
    // template held.
    if (prize.type == TurntableType::Money) {
        prize.count = 100;
        TurntableList[static_cast<std::size_t>(SelectIndex)].count = 100;
    }
    const int amount = m_IsRate ? prize.count * prize.rate : prize.count;
    if (Text* text = SuccessText.Get()) text->SetText(fmt::format("+{}", amount));
    const RewardIcon icon = IconOf(prize.type);
    SetActive(CoinObj, icon == RewardIcon::Coin);
    SetActive(PropObj, icon != RewardIcon::Coin);
    if (Image* picture = PropImage.Get())
        if (auto sprite = PrizeSprite(icon)) picture->SetSprite(std::move(sprite));

    // A former page change must stop first, or two sequences would scale the same nodes.
    if (sequence && sequence->IsActive()) sequence->Kill();
    sequence = Tweens::Sequence();
    // All inserted at 0, so the wheel shrinks away while the page grows in the same 0.4 s; the
    // sparks follow when it has full size.
    if (Node* wheel = RotateObj.Get()) sequence->Insert(0, Tweens::Scale(wheel, 0.0f, kResultGrow));
    if (Node* hub = CenterImage.Get()) sequence->Insert(0, Tweens::Scale(hub, 0.0f, kResultGrow));
    if (Node* needle = NodeOf(PlateNeedle)) sequence->Insert(0, Tweens::Scale(needle, 0.0f, kResultGrow));
    if (Node* page = SuccessPan.Get())
        sequence->Insert(0,
                         Tweens::Scale(page, 1.0f, kResultGrow)->SetEase(Ease::OutBack).shared_from_this());
    // The prize arrives in a shower of sparks.
    const NodeRef prizeRef(icon == RewardIcon::Coin ? CoinObj : PropObj);
    sequence->InsertCallback(kResultGrow, [prizeRef] {
        if (Node* prizeNode = prizeRef.Get())
            SparkleBurst::Celebrate(prizeNode->Parent(), prizeNode->anchoredPosition);
    });
    sequence->SetTarget(GetNode());
}

void TurnTablePanel::DoubledClick() {
    AudioModule::Instance().PlayClick();
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::TurnTable_Collect_More_Click);
    AdsWrapper* ads = AdsWrapper::Instance();
    if (!ads || !ads->IsRewardAdReady()) {
        // A video button that does nothing looks broken: say why, as every other video offer does.
        GameManager::ShowLocalizedMessage(LocalizationKeys::NoVideo);
        return;
    }
    const ComponentRef<TurnTablePanel> self(this);
    ads->ShowVideo(
        [self](bool rewarded) {
            // The video's answer can come after the window has begun to close. The prize has then
            // been paid as it stood, so a late reward is ignored.
            TurnTablePanel* panel = self.Get();
            if (rewarded && panel && !panel->IsClosing()) panel->OnDoubledSuccess();
        },
        nullptr, AdPlacement::Name(AdPlacement::Reward::Turn_Table));
}

void TurnTablePanel::OnDoubledSuccess() {
    // Multiplied once at most, and only a prize not yet granted.
    if (m_IsRate || !m_ItemData) return;
    // Set before the animation, so a collect or close during it already pays the multiplied
    // amount.
    m_IsRate = true;
    // Multiplied: a second video would buy nothing, so the offer goes while the amount changes.
    SetActive(WatchAdButton, false);
    Text* text = SuccessText.Get();
    Node* amount = text ? text->GetNode()->Parent() : nullptr;
    CanvasGroup* group = amount ? amount->GetComponent<CanvasGroup>() : nullptr;
    // Worked out now and captured, because the prize may be collected before the callback shows
    // the number; 20 coins at rate 3 read +60.
    const int multiplied = m_ItemData->count * m_ItemData->rate;
    const ComponentRef<TurnTablePanel> self(this);

    // Kill(true) brings the running page change to its end first, so the result page is not left
    // half grown.
    if (sequence && sequence->IsActive()) sequence->Kill(true);
    sequence = Tweens::Sequence();
    if (group)
        sequence->Append(Tweens::Fade(group, 0.0f, kAmountFade));
    else
        sequence->AppendInterval(kAmountFade);
    // The text changes while faded out, then returns at double size and shrinks to normal.
    sequence->AppendCallback([self, multiplied] {
        TurnTablePanel* panel = self.Get();
        if (!panel) return;
        AudioModule::Instance().PlayAudioEffect("daily_rewardbox_reward_show");
        if (Text* t = panel->SuccessText.Get()) {
            t->SetText(fmt::format("+{}", multiplied));
            if (Node* n = t->GetNode()->Parent()) n->localScale = {kAmountScale, kAmountScale, kAmountScale};
        }
    });
    if (group) sequence->Append(Tweens::Fade(group, 1.0f, kAmountIn));
    if (amount)
        sequence->Append(
            Tweens::Scale(amount, 1.0f, kAmountShrink)->SetEase(Ease::InOutBack).shared_from_this());
    sequence->AppendInterval(kCollectAfterDouble);
    sequence->AppendCallback([self] {
        // The player may have collected by hand meanwhile.
        if (TurnTablePanel* panel = self.Get(); panel && panel->m_ItemData && !panel->IsClosing())
            panel->CollectTextClick();
    });
    sequence->SetTarget(GetNode());
}

// Collecting by tap asks for an interstitial, while the automatic collect after a video goes
// straight to CollectTextClick.
void TurnTablePanel::CollectButtonClick() {
    AskInterstitial();
    AudioModule::Instance().PlayClick();
    CollectTextClick();
}

void TurnTablePanel::CollectTextClick() {
    // A second tap before the page has turned has nothing left to collect.
    if (!m_ItemData || IsClosing()) return;
    // Granted before the branch, so CloseClick finds nothing owed and asks for no second
    // advertisement.
    AddReward();
    // With no extra spin left the window closes; otherwise the wheel comes back with its own spin
    // button hidden, so the video is the one way to spin again.
    if (m_SpinAgainCount <= 0) {
        CloseClick();
    } else {
        SetActive(SpinAgainButton, true);
        if (Text* text = SpinAgainText.Get()) {
            const std::string caption =
                LocalizationManager::Instance().GetValue(LocalizationKeys::SpinAgain).value_or("");
            // Shows the spins left before this one is used: with one of two left, (1/2) follows
            // the caption.
            text->SetText(caption + "(" + std::to_string(m_SpinAgainCount) + "/" +
                          std::to_string(SpinAgainAllCount) + ")");
        }
        SetActive(WatchAdButton, false);
        SetActive(ColletTextButton, false);
        SetActive(RotateButton, false);
        if (sequence && sequence->IsActive()) sequence->Kill();
        sequence = Tweens::Sequence();
        if (Node* wheel = RotateObj.Get()) sequence->Insert(0, Tweens::Scale(wheel, 1.0f, kBackToWheel));
        if (Node* hub = CenterImage.Get()) sequence->Insert(0, Tweens::Scale(hub, 1.0f, kBackToWheel));
        if (Node* needle = NodeOf(PlateNeedle))
            sequence->Insert(0, Tweens::Scale(needle, 1.0f, kBackToWheel));
        if (Node* page = SuccessPan.Get()) sequence->Insert(0, Tweens::Scale(page, 0.0f, kBackToWheel));
        sequence->SetTarget(GetNode());
    }
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::TurnTable_Collect_Click);
}

// The one place here that grants a wheel prize. With nothing owed it does nothing, so each closing
// path can call it without asking first.
void TurnTablePanel::AddReward() {
    if (!m_ItemData) return;
    const TurntableItemData prize = *m_ItemData;
    // Cleared before the grant, so nothing the grant sets off can pay it twice.
    m_ItemData.reset();
    // Read before it is cleared, as the flag must not carry over to the next prize. A multiplied
    // 80 pays 160.
    const bool rated = m_IsRate;
    m_IsRate = false;
    const int amount = rated ? prize.count * prize.rate : prize.count;
    kLog.Debug("grants {} x{}", TurntableTypeName(prize.type), amount);
    RewardGrant::Grant({RewardData{IconOf(prize.type), amount}});
}

void TurnTablePanel::SpinAgainClick() {
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::TurnTable_SpinAgain_Click);
    AdsWrapper* ads = AdsWrapper::Instance();
    if (!ads || !ads->IsRewardAdReady()) {
        GameManager::ShowLocalizedMessage(LocalizationKeys::NoVideo);
        return;
    }
    const ComponentRef<TurnTablePanel> self(this);
    ads->ShowVideo(
        [self](bool rewarded) {
            TurnTablePanel* panel = self.Get();
            if (rewarded && panel && !panel->IsClosing()) panel->OnSpinAgainSuccess();
        },
        nullptr, AdPlacement::Name(AdPlacement::Reward::Turn_Table));
}

// An uncollected prize also blocks the spin, since the next result would overwrite it.
void TurnTablePanel::OnSpinAgainSuccess() {
    // One extra spin per watched advertisement, and never more than the window allows.
    if (m_SpinAgainCount <= 0 || CurPlateState == PlateState::Rotate || m_ItemData) return;
    m_IsRate = false;
    --m_SpinAgainCount;
    SetActive(SpinAgainButton, false);
    StartRotate();
}

void TurnTablePanel::CloseClick() {
    if (IsClosing()) return;
    AudioModule::Instance().PlayClick();
    // Closing during a spin turns it into its prize here, so the check below sees it as owed.
    SettlePrize();
    if (m_ItemData) {
        // Reached only with an uncollected prize; a plain close asks for no interstitial.
        AskInterstitial();
        AddReward();
    }
    UIManager::Instance().CloseUI(this);
}

// Ends a running spin at once with the prize StartRotate drew. In any other state it does nothing,
// so a second call from another closing path cannot bring back a prize already paid.
void TurnTablePanel::SettlePrize() {
    if (CurPlateState != PlateState::Rotate || SelectIndex < 0) return;
    // Killed without completing, so the result page is not opened on a closing window.
    if (m_spin && m_spin->IsActive()) m_spin->Kill();
    CurPlateState = PlateState::End;
    if (TurntableNeedle* needle = PlateNeedle.Get()) needle->SetAudioState(false);
    m_ItemData = TurntableList[static_cast<std::size_t>(SelectIndex)];
    // ShowSuccessUI, which otherwise sets the cash count, is skipped on this path.
    if (m_ItemData->type == TurntableType::Money) m_ItemData->count = 100;
}

// The order matters: SettlePrize fills in the owed prize and AddReward pays it. After CloseClick
// both find nothing to do.
void TurnTablePanel::OnClose(Sequence& /*sequence*/) {
    // Every way out (the close button, the back key, a sweep of all windows) pays what is owed.
    SettlePrize();
    AddReward();
    RaiseSpun();
}

void TurnTablePanel::RaiseSpun() {
    // Raised once per window, however many spins it saw, and not at all if the wheel was never
    // spun.
    if (SpinNum <= 0 || m_spunRaised) return;
    m_spunRaised = true;
    if (EventManager::CheckInstance()) EventManager::Instance().TriggerEvent(EventName::GAME_TRUNTABLE_SPIN);
}

void TurnTablePanel::StopWheelAnimations() {
    if (m_spin && m_spin->IsActive()) m_spin->Kill();
    m_spin.reset();
    if (sequence && sequence->IsActive()) sequence->Kill();
    sequence.reset();
    if (Node* wheel = RotateObj.Get()) Tweens::Kill(wheel);
    // The amount is scaled on the label's parent, so the tweens are killed there and not on the
    // label.
    if (Text* text = SuccessText.Get()) Tweens::Kill(text->GetNode()->Parent());
}

// After a normal close the three payment steps find nothing left, since the prize is cleared and
// m_spunRaised is set; stopping the animations is what remains.
void TurnTablePanel::OnDestroy() {
    // A window destroyed without closing (the scene went) still pays and starts the cooldown.
    SettlePrize();
    AddReward();
    RaiseSpun();
    StopWheelAnimations();
}

} // namespace pv
