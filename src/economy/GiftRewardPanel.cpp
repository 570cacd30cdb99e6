/*
 * Builds the gift window's nodes and runs its life from opening to collection. Build lays out the
 * parts by name and attaches the component; Awake finds the same parts again by those names.
 * OnShow takes the reward list and ids from the caller, and Start adds the pending gifts and
 * passes the joined list to Layout for drawing. OnCollect grants that same joined list, not the
 * merged amounts on screen. OnShow has to run before Start, because Start closes the window when
 * it finds no list.
 */
#include "economy/GiftRewardPanel.h"

#include "audio/AudioModule.h"
#include "economy/DataManager.h"
#include "economy/RewardButtons.h"
#include "economy/RewardGrant.h"
#include "engine/base/Log.h"
#include "engine/res/Templates.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "text/LocalizationKeys.h"
#include "ui/SceneParts.h"
#include "ui/SparkleBurst.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"
#include "ui/ViewBuilder.h"
#include "ui/WindowFrame.h"

#include <algorithm>
#include <any>

#include <fmt/format.h>

namespace pv {
namespace {

constexpr Logger kLog{"GiftRewardPanel"};
using P = GiftRewardPanel::Part;
using V = ViewBuilder;
using SceneParts::FindNamed;
using SceneParts::FindPart;
using SceneParts::SetActive;

constexpr Vec2 kPanelSize{880, 1000};
constexpr Vec2 kItems{0, 70};
// Distance between the centres of neighbouring items. With an item 230 wide it leaves a gap of 20,
// and three props plus coins span 3 * 250 + 230 = 980.
constexpr float kItemSpacing = 250;
constexpr Vec2 kItemSize{230, 300};
constexpr float kIconSize = 200;
constexpr Vec2 kGlowSize{760, 760};
constexpr Vec2 kCollect{0, -330};
constexpr Vec2 kCollectSize{520, 150};
constexpr float kGlowTurnSeconds = 12;

constexpr Color kInk = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kGold = Color::Rgba8(0xF2, 0xB8, 0x2E);
constexpr Color kGlow = Color::Rgba8(0xFF, 0xD8, 0x5A, 0xB0);

// One reward on show: a picture over its amount.
Node* BuildItem(Node* parent, std::string_view name, const std::shared_ptr<Font>& font, int kind,
                const char* countName) {
    // The item has no place of its own yet; Layout sets its position once it knows how many are on
    // show.
    Node* item = V::Place(name, parent, {}, kItemSize);
    Node* frame = V::Place("image", item, {0, 40}, {kIconSize, kIconSize});
    DataManager* catalogue = DataManager::Instance();
    V::Icon("PropIcon", frame, catalogue ? catalogue->GetPropSprite(kind) : nullptr, {kIconSize, kIconSize},
            {}, kGold);
    V::Label(countName, V::Place("Amount", item, {0, -100}, {kItemSize.x, 80}), font, 60, "", kInk);
    // Hidden from the start, so that an item appears only when Layout has an amount for it.
    item->SetActive(false);
    return item;
}

// Builds the window under `parent` and returns its root. The glow is placed before the items and
// shares their centre.
Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    WindowFrame frame =
        WindowFrame::Build(parent, "GiftRewardPanel", kPanelSize, LocalizationKeys::GiftTitle, font);
    Node* glow = V::Place("Glow", frame.content, kItems, kGlowSize);
    V::Picture(glow, "glow", kGlow, kGlow);
    // Linear easing keeps the turning speed even, so there is no visible slowing where one
    // 12-second turn meets the next.
    Tweens::RotateZ(glow, 360, kGlowTurnSeconds, RotateMode::FastBeyond360)
        ->SetEase(Ease::Linear)
        .SetLoops(-1);

    Node* items = V::Place("Items", frame.content, kItems, {kPanelSize.x, kItemSize.y});
    // The 0 is only a first picture: Layout replaces a prop slot's sprite with the one for its
    // reward type. The coin item below keeps the picture it is built with.
    BuildItem(items, P::PropObj, font, 0, "Count");
    // Makes MorePropObj1 and MorePropObj2. Awake composes the same names, so the two loops have to
    // change together.
    for (int i = 1; i < GiftRewardPanel::kPropSlots; ++i)
        BuildItem(items, std::string(P::MorePropObj) + std::to_string(i), font, 0, "Count");
    BuildItem(items, P::CoinObj, font, 3, P::AddCoinText);

    RewardButtons::Collect(P::ColletBtn, frame.content, kCollect, kCollectSize, font, 60, kCollectSize);

    // Added after the parts exist, because Awake looks them up by name under the root.
    auto* window = frame.root->AddComponent<GiftRewardPanel>();
    WindowFrame::Attach(*window, frame);
    return frame.root;
}

// Tells which rewards belong in a prop slot. Layout handles coins before asking, and leaves a type
// that is neither coin nor prop undrawn.
bool IsProp(RewardIcon type) {
    return type == RewardIcon::Back || type == RewardIcon::Tip || type == RewardIcon::Shuffle;
}

} // namespace

// The builder captures the shared pointer by value, so the font lives as long as the registered
// template does.
void GiftRewardPanel::Register(Templates& templates, const std::shared_ptr<Font>& font) {
    templates.Register(UIPath::GiftRewardPanel, [font](Node* parent) { return Build(parent, font); });
}

void GiftRewardPanel::Awake() {
    Node* root = GetNode();
    ColletBtn = FindPart<Button>(root, P::ColletBtn);
    AddCoinText = FindPart<Text>(root, P::AddCoinText);
    CoinObj = FindNamed(root, P::CoinObj);
    PropObj = FindNamed(root, P::PropObj);
    // PropObj is slot 0 and the MorePropObj nodes follow in number order, which is the
    // left-to-right order Layout fills.
    m_propSlots = {PropObj};
    for (int i = 1; i < kPropSlots; ++i)
        m_propSlots.emplace_back(FindNamed(root, std::string(P::MorePropObj) + std::to_string(i)));
}

// The pointer form of any_cast gives null on a type mismatch instead of throwing. A first argument
// that isn't exactly a std::vector<RewardData> therefore counts as no list, and Start closes the
// window.
void GiftRewardPanel::OnShow(const UIParams& Parm) {
    RewardList.reset();
    m_pendingIds.clear();
    if (Parm.empty()) return;
    if (const auto* list = std::any_cast<std::vector<RewardData>>(&Parm[0])) RewardList = *list;
    if (Parm.size() > 1)
        if (const auto* ids = std::any_cast<std::vector<std::string>>(&Parm[1])) m_pendingIds = *ids;
}

void GiftRewardPanel::Start() {
    // A missing list is different from an empty one: an empty list passes here and can still be
    // filled by pending gifts.
    if (!RewardList) {
        kLog.Error("opened without a list of rewards; closed");
        SetActive(GetNode(), false);
        UIManager::Instance().CloseUI(this);
        return;
    }
    m_shown = *RewardList;
    // What the player was given before and never collected comes along with this list.
    for (const RewardGrant::Gift& gift : RewardGrant::Pending()) {
        // An id passed by the caller means that gift's rewards are already in the list; adding
        // them again would grant them twice.
        if (std::find(m_pendingIds.begin(), m_pendingIds.end(), gift.Id) != m_pendingIds.end()) continue;
        m_shown.insert(m_shown.end(), gift.Rewards.begin(), gift.Rewards.end());
        m_pendingIds.push_back(gift.Id);
    }
    Layout();
    // Connected last, when m_shown is complete; a window closed above never gets a working button.
    SceneParts::Connect(ColletBtn, this, &GiftRewardPanel::OnCollect);
}

void GiftRewardPanel::OnShowOver() {
    Celebrate();
    // The flag set below records the subscription, so that OnDestroy removes it once and only if
    // it was made.
    EventManager::Instance().RegisterEvent(EventName::ADS_REWARD_CLOSE,
                                           EventDelegateCallback::Of(this, &GiftRewardPanel::OnVideoClosed));
    m_waitsForVideo = true;
}

void GiftRewardPanel::OnVideoClosed(const EventInfo& /*info*/) {
    // Opened by a video's reward, the window came up under the video: the sparks again, now seen.
    OnDestroy();
    // The call above dropped the subscription, so a later video closing doesn't set off the sparks
    // again.
    Celebrate();
}

// Also used by OnVideoClosed as the way to unsubscribe. Clearing the flag makes a second call
// harmless.
void GiftRewardPanel::OnDestroy() {
    if (m_waitsForVideo && EventManager::CheckInstance())
        EventManager::Instance().RemoveEvent(
            EventName::ADS_REWARD_CLOSE, EventDelegateCallback::Of(this, &GiftRewardPanel::OnVideoClosed));
    m_waitsForVideo = false;
}

void GiftRewardPanel::Celebrate() {
    // The burst is parented beside Items and uses its position, so it comes from the middle of the
    // rewards.
    if (Node* items = FindNamed(GetNode(), "Items"))
        SparkleBurst::Celebrate(items->Parent(), items->anchoredPosition);
}

// For example, Tip 1, Coin 50, Back 2, Tip 2, Coin 25 is drawn as Tip ×3, Back ×2 and +75.
void GiftRewardPanel::Layout() {
    // Amounts of one kind are shown together: the props in the order they first come, coins last.
    std::vector<RewardData> props;
    std::int64_t coins = 0;
    for (const RewardData& r : m_shown) {
        // Skipped in the drawing only; m_shown keeps the entry and OnCollect passes it on.
        if (r.Count <= 0) continue;
        if (r.Type == RewardIcon::Coin) {
            coins += r.Count;
            continue;
        }
        if (!IsProp(r.Type)) continue;
        auto same =
            std::find_if(props.begin(), props.end(), [&r](const RewardData& p) { return p.Type == r.Type; });
        if (same != props.end())
            same->Count += r.Count;
        else
            props.push_back(r);
    }
    for (const NodeRef& slot : m_propSlots)
        SetActive(slot, false);
    SetActive(CoinObj, false);

    std::vector<Node*> shown;
    DataManager* catalogue = DataManager::Instance();
    // IsProp lets three types through and equal types are merged, so kPropSlots has room for each
    // kind. A fourth prop type needs a further slot.
    for (std::size_t i = 0; i < props.size() && i < m_propSlots.size(); ++i) {
        Node* slot = m_propSlots[i].Get();
        if (!slot) continue;
        if (Node* icon = FindNamed(slot, "PropIcon"))
            if (Image* image = icon->GetComponent<Image>(); image && catalogue)
                image->SetSprite(catalogue->GetPropSprite(static_cast<std::int32_t>(props[i].Type)));
        if (Text* count = FindPart<Text>(slot, "Count").Get())
            count->SetText(fmt::format("\u00D7{}", props[i].Count));
        SetActive(slot, true);
        shown.push_back(slot);
    }
    if (coins > 0) {
        if (Text* text = AddCoinText.Get()) text->SetText(fmt::format("+{}", coins));
        SetActive(CoinObj, true);
        if (Node* coin = CoinObj.Get()) shown.push_back(coin);
    }
    // Side by side, centred.
    const float first = -kItemSpacing * static_cast<float>(shown.size() - 1) / 2;
    // Two items land at -125 and 125, three at -250, 0 and 250. With nothing to show the loop
    // doesn't run and `first` goes unused.
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->anchoredPosition = {first + kItemSpacing * static_cast<float>(i), 0};
}

void GiftRewardPanel::OnCollect() {
    if (m_collected) return;
    // Set before anything is granted, so a second tap while the window is closing grants nothing.
    m_collected = true;
    AudioModule::Instance().PlayAudioEffect("click");
    RewardGrant::Grant(m_shown);
    // Comes after the grant, so a gift leaves the pending list only once its rewards have been
    // handed over.
    RewardGrant::RemovePending(m_pendingIds);
    UIManager::Instance().CloseUI(this);
}

} // namespace pv
