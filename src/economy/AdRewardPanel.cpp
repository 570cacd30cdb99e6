/*
 * Builds the offer window in code and runs it from opening to payout. Build lays out the window,
 * and Awake finds its parts again through the Part names, so the two have to change together.
 * OnShow stores the offered kind in ShowPropType, Start draws its picture, and OnWatchAd copies it
 * into the advertisement callback, which opens the gift window and closes this one. Start reads
 * what OnShow stored, so the picture is right only when OnShow has run first.
 */
#include "economy/AdRewardPanel.h"

#include "audio/AudioModule.h"
#include "economy/DataManager.h"
#include "economy/RewardButtons.h"
#include "engine/base/Log.h"
#include "engine/res/Templates.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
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
#include <vector>

namespace pv {
namespace {

constexpr Logger kLog{"AdRewardPanel"};
using P = AdRewardPanel::Part;
using V = ViewBuilder;
using SceneParts::FindPart;

constexpr Vec2 kPanelSize{880, 1000};
constexpr Vec2 kIcon{0, 170};
constexpr Vec2 kGlowSize{620, 620};
constexpr Vec2 kOffer{0, -90};
constexpr Vec2 kOfferSize{740, 150};
constexpr Vec2 kWatch{0, -320};
constexpr Vec2 kWatchSize{600, 160};
constexpr float kGlowTurnSeconds = 12;

constexpr Color kInk = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kGlow = Color::Rgba8(0xFF, 0xD8, 0x5A, 0xB0);

Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    WindowFrame frame = WindowFrame::Build(parent, "AdRewardPanel", kPanelSize,
                                           LocalizationKeys::FreePropTitle, font, /*closeButton=*/true);
    Node* content = frame.content;
    Node* glow = V::Place("Glow", content, kIcon, kGlowSize);
    V::Picture(glow, "glow", kGlow, kGlow);
    // FastBeyond360 makes the tween travel the whole 360 degrees; by the shortest way a full turn
    // would be no movement at all. Linear easing lets the endless 12-second turns join without a
    // visible pause.
    Tweens::RotateZ(glow, 360, kGlowTurnSeconds, RotateMode::FastBeyond360)
        ->SetEase(Ease::Linear)
        .SetLoops(-1);
    Node* icon = V::Place(P::PropIcon, content, kIcon, {256, 256});
    auto* image = icon->AddComponent<Image>();
    image->SetPreserveAspect(true);
    // The picture takes no pointer hits, so it cannot catch a press meant for something else in
    // the window.
    image->SetRaycastTarget(false);
    V::Localized(
        V::Label("Text", V::Place("Offer", content, kOffer, kOfferSize), font, 44, "", kInk, /*wrap=*/true),
        LocalizationKeys::FreePropOffer);

    RewardButtons::WatchVideo(P::WatchAdBtn, content, kWatch, kWatchSize, font);

    auto* window = frame.root->AddComponent<AdRewardPanel>();
    WindowFrame::Attach(*window, frame);
    return frame.root;
}

} // namespace

// The lambda holds its own shared_ptr to the font, which keeps the font alive for as long as the
// template can still be built.
void AdRewardPanel::Register(Templates& templates, const std::shared_ptr<Font>& font) {
    templates.Register(UIPath::AdRewardPanel, [font](Node* parent) { return Build(parent, font); });
}

void AdRewardPanel::Awake() {
    Node* root = GetNode();
    CloseBtn = FindPart<Button>(root, P::CloseBtn);
    WatchAdBtn = FindPart<Button>(root, P::WatchAdBtn);
    PropIcon = FindPart<Image>(root, P::PropIcon);
}

void AdRewardPanel::OnShow(const UIParams& Parm) {
    if (Parm.empty()) return;
    // The pointer form of any_cast gives null for a wrong type instead of throwing. A foreign
    // argument and the Coin kind therefore both reach the error branch, and ShowPropType keeps its
    // value, Back in a fresh panel.
    if (const auto* prop = std::any_cast<RewardIcon>(&Parm[0]); prop && *prop != RewardIcon::Coin) {
        ShowPropType = *prop;
    } else {
        kLog.Error("opened with an argument that is not a prop kind; offers the undo prop");
    }
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShowWatchAdPanel);
}

void AdRewardPanel::Start() {
    SceneParts::Connect(CloseBtn, this, &AdRewardPanel::OnCloseClick);
    SceneParts::Connect(WatchAdBtn, this, &AdRewardPanel::OnWatchAd);
    if (Image* icon = PropIcon.Get())
        if (DataManager* catalogue = DataManager::Instance()) {
            icon->SetSprite(catalogue->GetPropSprite(static_cast<std::int32_t>(ShowPropType)));
            // The native size comes from the sprite, so this has to follow SetSprite; it replaces
            // the 256 by 256 box given in Build.
            icon->SetNativeSize();
        }
}

void AdRewardPanel::OnCloseClick() {
    AudioModule::Instance().PlayClick();
    UIManager::Instance().CloseUI(this);
}

void AdRewardPanel::OnWatchAd() {
    AudioModule::Instance().PlayClick();
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::WatchAdClick);
    AdsWrapper* ads = AdsWrapper::Instance();
    if (!ads || !ads->IsRewardAdReady()) {
        GameManager::ShowLocalizedMessage(LocalizationKeys::NoVideo);
        return;
    }
    // The answer can come after this call has returned, so the callback keeps a reference it can
    // ask again and its own copy of the prop. The gift window thus opens even when this panel is
    // gone by then.
    const ComponentRef<AdRewardPanel> self(this);
    const RewardIcon prop = ShowPropType;
    ads->ShowVideo(
        [self, prop](bool rewarded) {
            // Closed before the reward: nothing is given and the offer stays open.
            if (!rewarded) return;
            UIManager::Instance().ShowUI(UIPath::GiftRewardPanel, {std::vector<RewardData>{{prop, 1}}});
            if (AdRewardPanel* panel = self.Get()) UIManager::Instance().CloseUI(panel);
        },
        nullptr, AdPlacementName);
}

} // namespace pv
