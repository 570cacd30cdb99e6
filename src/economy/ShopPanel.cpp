/*
 * Builds the shop window and runs its purchases, its coin video and its balance label. Register
 * stores a builder; Build lays out the nodes and adds the ShopPanel component, whose Awake finds
 * the named parts and whose Start connects them. A purchase changes PlayerDataModule, and the
 * module's money event brings the new balance back to the label. ShowPropType, set in OnShow, and
 * IsBuySuccess, set in OnBuy, together decide in OnCloseOver whether another offer follows.
 */
#include "economy/ShopPanel.h"

#include "audio/AudioModule.h"
#include "economy/DataManager.h"
#include "economy/PlayerDataModule.h"
#include "economy/RewardButtons.h"
#include "economy/RewardGrant.h"
#include "engine/base/Log.h"
#include "engine/res/Templates.h"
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

#include <fmt/format.h>

namespace pv {
namespace {

constexpr Logger kLog{"ShopPanel"};
using P = ShopPanel::Part;
using V = ViewBuilder;
using SceneParts::FindPart;

constexpr Vec2 kPanelSize{960, 1300};
constexpr Vec2 kBalance{0, 430};
constexpr Vec2 kBalanceSize{400, 96};
constexpr float kFirstRow = 225;
// The rows stand at y 225, 10 and -205; with rows 190 high, a step of 215 leaves 25 between them.
// A taller row needs a larger step.
constexpr float kRowStep = 215;
constexpr Vec2 kRowSize{840, 190};
constexpr Vec2 kBuy{250, 0};
constexpr Vec2 kBuySize{250, 120};
constexpr Vec2 kWatch{0, -450};
constexpr Vec2 kWatchSize{720, 160};

constexpr Color kInk = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kRow = Color::Rgba8(0xF1, 0xE2, 0xCF);
constexpr Color kBar = Color::Rgba8(0x4A, 0x2A, 0x58);
constexpr Color kGreen = Color::Rgba8(0x3F, 0xB5, 0x4A);
constexpr Color kOrange = Color::Rgba8(0xF0, 0x8A, 0x24);
constexpr Color kGold = Color::Rgba8(0xF2, 0xB8, 0x2E);

std::shared_ptr<const Sprite> PropSprite(int kind) {
    // Without a catalogue the sprite is null; the icons are given kGold along with it.
    DataManager* catalogue = DataManager::Instance();
    return catalogue ? catalogue->GetPropSprite(kind) : nullptr;
}

// The kind serves as row name suffix and sprite number. The kinds 0 to 2 passed by Build match
// Back, Tip and Shuffle in RewardIcon, and the 3 used for coin icons matches Coin.
void BuildRow(Node* content, const char* button, int kind, const char* nameKey, float y,
              const std::shared_ptr<Font>& font) {
    Node* row = V::Place(std::string("Row") + std::to_string(kind), content, {0, y}, kRowSize);
    V::Picture(row, "white_rounded", kRow, kRow);
    V::Icon("Icon", row, PropSprite(kind), {150, 150}, {-330, 0}, kGold);
    Text* name = V::Label("Text", V::Place("Name", row, {-70, 34}, {340, 70}), font, 50, "", kInk);
    name->SetAlignment(TextAnchor::MiddleLeft);
    V::Localized(name, nameKey);
    V::Icon("Coin", row, PropSprite(3), {56, 56}, {-210, -40}, kGold);
    Text* price = V::Label("Text", V::Place("Price", row, {-60, -40}, {220, 60}), font, 44,
                           std::to_string(ShopPanel::BackPropMoney), kInk);
    price->SetAlignment(TextAnchor::MiddleLeft);
    Node* buy = V::MakeButton(button, row, kBuy, kBuySize, "button_green", kGreen);
    V::Localized(V::Label("Text", V::Place("Caption", buy, {0, 6}, kBuySize), font, 50),
                 LocalizationKeys::Buy);
}

Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    // The frame is asked for a close button because Awake looks one up under P::CloseBtn.
    WindowFrame frame = WindowFrame::Build(parent, "ShopPanel", kPanelSize, LocalizationKeys::ShopTitle, font,
                                           /*closeButton=*/true);
    Node* content = frame.content;

    Node* balance = V::Place("Balance", content, kBalance, kBalanceSize);
    V::Picture(balance, "progress_back", kBar, kBar);
    V::Icon("Coin", balance, PropSprite(3), {92, 92}, {-kBalanceSize.x / 2 + 30, 0}, kGold);
    // The "0" stands only until Start writes the real balance. The label carries a Part name
    // because Awake searches for it.
    V::Label(P::MoneyText, V::Place("Amount", balance, {30, 2}, {kBalanceSize.x - 120, 80}), font, 52, "0");

    BuildRow(content, P::BuyBackPropBtn, 0, LocalizationKeys::PropUndo, kFirstRow, font);
    BuildRow(content, P::BuyTipPropBtn, 1, LocalizationKeys::PropHint, kFirstRow - kRowStep, font);
    BuildRow(content, P::BuyShufflePropBtn, 2, LocalizationKeys::PropShuffle, kFirstRow - 2 * kRowStep, font);

    Node* watch = V::MakeButton(P::WatchAdBtn, content, kWatch, kWatchSize, "button_orange", kOrange);
    V::Localized(V::Label("Text", V::Place("Caption", watch, {-60, 28}, {480, 70}), font, 50),
                 LocalizationKeys::FreeCoins);
    V::Icon("Coin", watch, PropSprite(3), {60, 60}, {-120, -34}, kGold);
    // The amount comes from AdCoins, the constant OnWatchAd also puts in the gift, so the caption
    // and the reward cannot drift apart.
    Text* amount = V::Label("Text", V::Place("Amount", watch, {-10, -34}, {160, 60}), font, 46,
                            fmt::format("+{}", ShopPanel::AdCoins));
    amount->SetAlignment(TextAnchor::MiddleLeft);
    // The mark of a button that plays an advertisement.
    RewardButtons::AdMark(watch, {kWatchSize.x / 2 - 90, 0}, 104, font, 38);

    // The component is added after the parts are in place, so the search in Awake has them to find
    // however early it runs.
    auto* window = frame.root->AddComponent<ShopPanel>();
    WindowFrame::Attach(*window, frame);
    return frame.root;
}

} // namespace

void ShopPanel::Register(Templates& templates, const std::shared_ptr<Font>& font) {
    // The builder holds its own shared pointer to the font, which keeps the font alive for as long
    // as the builder is registered.
    templates.Register(UIPath::ShopPanel, [font](Node* parent) { return Build(parent, font); });
}

// The names searched for are the Part constants used in Build; a part renamed on one side only
// would not be found.
void ShopPanel::Awake() {
    Node* root = GetNode();
    CloseBtn = FindPart<Button>(root, P::CloseBtn);
    WatchAdBtn = FindPart<Button>(root, P::WatchAdBtn);
    BuyBackPropBtn = FindPart<Button>(root, P::BuyBackPropBtn);
    BuyTipPropBtn = FindPart<Button>(root, P::BuyTipPropBtn);
    BuyShufflePropBtn = FindPart<Button>(root, P::BuyShufflePropBtn);
    MoneyText = FindPart<Text>(root, P::MoneyText);
}

void ShopPanel::OnShow(const UIParams& Parm) {
    // With no argument ShowPropType is left as it was.
    if (Parm.empty()) return;
    // The pointer form of any_cast answers null on a mismatch instead of throwing. The type must
    // be exactly RewardIcon: a plain int 1 is refused, though Tip has that value.
    if (const auto* prop = std::any_cast<RewardIcon>(&Parm[0]))
        ShowPropType = *prop;
    else
        kLog.Error("opened with an argument that is not a prop kind; shown as from the shop button");
}

void ShopPanel::Start() {
    PlayerDataModule& player = PlayerDataModule::Instance();
    // OnDestroy removes this entry by building it again from the same object and method, so the
    // two must stay alike.
    player.SetMoneyCountChange.Add(SetCountChange::Of(this, &ShopPanel::RefrshMoney));
    m_subscribed = true;

    // The click handlers hold a reference that can come back empty instead of a bare pointer, so a
    // click after the shop is gone does nothing. Each handler copies it, because the local one
    // ends with Start.
    const ComponentRef<ShopPanel> self(this);
    auto connect = [&self](const ComponentRef<Button>& button, auto action) {
        // A button that was not found is skipped, and the others still work.
        if (Button* b = button.Get())
            b->onClick.AddListener([self, action] {
                if (ShopPanel* shop = self.Get()) action(*shop);
            });
    };
    connect(CloseBtn, [](ShopPanel& shop) { shop.OnCloseClick(); });
    connect(WatchAdBtn, [](ShopPanel& shop) { shop.OnWatchAd(); });
    connect(BuyBackPropBtn, [](ShopPanel& shop) { shop.OnBuy(RewardIcon::Back); });
    connect(BuyTipPropBtn, [](ShopPanel& shop) { shop.OnBuy(RewardIcon::Tip); });
    connect(BuyShufflePropBtn, [](ShopPanel& shop) { shop.OnBuy(RewardIcon::Shuffle); });

    // The event reports later changes only, so the current balance is written once by hand.
    RefrshMoney(player.Money());
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShowShopPanel);
}

void ShopPanel::OnDestroy() {
    // The flag covers a shop destroyed before Start ran. CheckInstance is asked first so that
    // teardown does not reach for a player module that is already gone.
    if (m_subscribed && PlayerDataModule::CheckInstance())
        PlayerDataModule::Instance().SetMoneyCountChange.Remove(
            SetCountChange::Of(this, &ShopPanel::RefrshMoney));
    m_subscribed = false;
    UIBase::OnDestroy();
}

void ShopPanel::RefrshMoney(int Count) {
    if (Text* text = MoneyText.Get()) text->SetText(std::to_string(Count));
}

// Looks up the price and the analytics event of the prop, then takes the coins and grants one
// piece. The balance is tested before anything changes, so a refused purchase leaves both coins
// and props as they were.
void ShopPanel::OnBuy(RewardIcon prop) {
    struct Offer {
        RewardIcon prop;
        std::int32_t price;
        AnalyticsEvents event;
    };
    // A new prop for sale needs a row here as well as a row and button in Build and a connection
    // in Start.
    static constexpr Offer kOffers[] = {
        {RewardIcon::Back, BackPropMoney, AnalyticsEvents::ShopBuyPropRecallClick},
        {RewardIcon::Tip, TipPropMoney, AnalyticsEvents::ShopBuyPropHintClick},
        {RewardIcon::Shuffle, ShufflePropMoney, AnalyticsEvents::ShopBuyPropShuffleClick},
    };
    const Offer* offer = nullptr;
    for (const Offer& o : kOffers)
        if (o.prop == prop) offer = &o;
    // A kind without an offer, such as Coin, ends here, before the click sound and the event.
    if (!offer) return;

    AudioModule::Instance().PlayClick();
    PlayerDataModule& player = PlayerDataModule::Instance();
    // A balance equal to the price is enough and leaves 0 coins.
    if (player.Money() >= offer->price) {
        GameManager::ShowLocalizedMessage(LocalizationKeys::PurchaseSuccess);
        // The coin label follows through the change event.
        player.UpdateMoney(-offer->price);
        RewardGrant::Grant({{prop, 1}});
        // Any purchase counts, not just the prop the shop was opened for: coming for a hint and
        // buying a shuffle also stops the offer on closing.
        IsBuySuccess = true;
    } else {
        GameManager::ShowLocalizedMessage(LocalizationKeys::NotEnoughCoins);
    }
    // Sent for refused purchases too, so the event counts presses of the button, not sales.
    AnalyticsManager::Instance().SendEvent(offer->event);
}

void ShopPanel::OnWatchAd() {
    AudioModule::Instance().PlayClick();
    AdsWrapper* ads = AdsWrapper::Instance();
    // A missing ads wrapper is treated like a video that is not ready: the player gets the same
    // message.
    if (ads && ads->IsRewardAdReady()) {
        // The callback captures nothing from the shop, so it does not depend on the window still
        // being open when the video ends.
        ads->ShowVideo(
            [](bool rewarded) {
                // Closed before the reward: nothing is given and the shop stays as it is.
                if (!rewarded) return;
                // No coins are added here; the reward list is handed to the gift window as its
                // argument. It must be passed as a vector of RewardData, even for a single entry.
                UIManager::Instance().ShowUI(UIPath::GiftRewardPanel,
                                             {std::vector<RewardData>{{RewardIcon::Coin, AdCoins}}});
            },
            nullptr, AdPlacementName);
    } else {
        GameManager::ShowLocalizedMessage(LocalizationKeys::NoVideo);
    }
    // Sent whether or not a video could be shown.
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShopRewardAdClick);
}

void ShopPanel::OnCloseClick() {
    AudioModule::Instance().PlayClick();
    // Closing goes through the manager by path; the follow-up offer is left to OnCloseOver.
    UIManager::Instance().CloseUI(UIPath::ShopPanel);
}

// Opened with Tip and closed with nothing bought, this shows AdRewardPanel with Tip. Opened
// without a prop kind, ShowPropType is empty and nothing follows.
void ShopPanel::OnCloseOver() {
    // Closed without buying after coming for a missing prop: that prop is offered for a video.
    if (ShowPropType && !IsBuySuccess) UIManager::Instance().ShowUI(UIPath::AdRewardPanel, {*ShowPropType});
}

} // namespace pv
