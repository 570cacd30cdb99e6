#include "core/GameScreen.h"

#include "core/CardController.h"
#include "core/GameController.h"
#include "core/MergeController.h"
#include "economy/CompletePanelView.h"
#include "economy/DataManager.h"
#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/ScreenCover.h"
#include "engine/ui/Text.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationText.h"
#include "ui/ViewBuilder.h"
#include "ui/WindowFrame.h"

#include <string>
#include <tuple>

namespace pv {
namespace {

using P = GameScreen::Part;
using V = ViewBuilder;

// Layout of the 1080 x 1920 reference screen, origin at its centre, y up.
constexpr Vec2 kHeadTools{0, 760};
constexpr Vec2 kTitle{0, 120};
constexpr Vec2 kScore{0, 40};
// Right of the score, on its line: the score stays centred whatever the combo count shows. The
// label starts just clear of a six-digit score and ends clear of the tips button above its end.
constexpr Vec2 kCombo{250, 40};
constexpr Vec2 kComboSize{200, 48};
constexpr Vec2 kSlider{0, -55};
constexpr Vec2 kCornerButton{440, 850};
constexpr Vec2 kSecondRowButton{440, 700};
constexpr float kCornerButtonSize = 124;
constexpr float kCornerIconSize = 72;
constexpr Vec2 kBalanceObj{0, 580};
constexpr Vec2 kCoinObj{372, 588};
constexpr Vec2 kCoinObjSize{250, 76};
constexpr float kCoinIconSize = 84;
// Right of the shuffle prop; grown to half as big again by its pulse it stays on the screen and
// clear of the prop.
constexpr Vec2 kBalanceNewBtn{456, -790};
constexpr float kBalanceNewBtnSize = 108;
constexpr Vec2 kBalancePanelSize{860, 860};
constexpr Vec2 kBoard{0, 110};
constexpr Vec2 kTray{0, -560};
// The tray's slots run from -420 to 300 around its node; this centres them on the screen.
constexpr float kTrayShift = 60;
constexpr Vec2 kTrayBackSize{7 * MergeController::CardWidth + 60, 184};
constexpr float kSlotSize = 124;
constexpr Vec2 kBottomTools{0, -800};
constexpr float kPropSpacing = 280;
constexpr float kPropButtonSize = 164;
constexpr float kPropIconSize = 104;
constexpr Vec2 kPropBadge{58, 58};
constexpr float kPropBadgeSize = 64;
constexpr float kSliderHeight = 44;
constexpr float kStarSize = 80;
constexpr Vec2 kGuideText{0, 470};
constexpr Vec2 kGuideTextSize{960, 150};
constexpr float kHandSize = 150;
// The picture's fingertip sits near its top-left corner; this puts the tip on the hand's position.
constexpr Vec2 kHandTip{42, -58};

constexpr Color kBackground = Color::Rgba8(0x3B, 0x22, 0x45);
constexpr Color kTitleColor = Color::Rgba8(0xFF, 0xF4, 0xE2);
constexpr Color kScoreColor = Color::Rgba8(0xFF, 0xD8, 0x6B);
constexpr Color kComboColor = Color::Rgba8(0xFF, 0x9E, 0xC8);
constexpr Color kHeadRim = Color::Rgba8(0x2A, 0x17, 0x30, 0xD8);
constexpr float kHeadRimWidth = 4;
constexpr Color kPanel = Color::Rgba8(0xE3, 0xCF, 0xB4);
constexpr Color kButton = Color::Rgba8(0xD9, 0x8E, 0x4A);
// The cash window's ink and green, so the balance reads the same in both windows.
constexpr Color kWindowInk = Color::Rgba8(0x5A, 0x2D, 0x5C);
constexpr Color kCash = Color::Rgba8(0x3C, 0xB0, 0x5A);
constexpr Color kBadge = Color::Rgba8(0xC0, 0x39, 0x2B);
constexpr Color kGold = Color::Rgba8(0xF2, 0xB8, 0x2E);
constexpr Color kPlus = Color::Rgba8(0x3F, 0xB5, 0x4A);
constexpr Color kEmptyStar = Color::Rgba8(0xB8, 0xA8, 0x94);
constexpr Color kBarBack = Color::Rgba8(0x2A, 0x17, 0x30, 0xCC);
constexpr Color kTrayBack = Color::Rgba8(0x6B, 0x3E, 0x7A);
constexpr Color kSlot = Color::Rgba8(0x2A, 0x17, 0x30, 0x80);
constexpr Color kBackdrop = Color::Rgba8(0x00, 0x00, 0x00, 0x99);
constexpr Color kGuideBand = Color::Rgba8(0x1C, 0x0E, 0x22, 0xCC);
constexpr Color kHand = Color::Rgba8(0xFF, 0xFF, 0xFF, 0xE6);

// A round button in a corner, with an icon, or a big one-character caption where there is none.
Node* CornerButton(const char* name, Node* parent, Vec2 position, const char* picture, const char* icon,
                   const std::shared_ptr<Font>& font, const char* caption) {
    Node* node =
        V::MakeClickButton(name, parent, position, {kCornerButtonSize, kCornerButtonSize}, picture, kButton);
    if (auto sprite = V::FindSprite(icon))
        V::Icon("Icon", node, std::move(sprite), {kCornerIconSize, kCornerIconSize}, {0, 4});
    else
        V::Label("Caption", node, font, 56, caption);
    return node;
}

// The progress bar with the earned stars over the empty ones, anchored at its left end, middle
// and right end (the controller moves each to its score on the bar).
void BuildSlider(Node* head) {
    Node* bar = V::Place("Slider", head, kSlider, {GameController::SliderLength, kSliderHeight});
    V::Picture(bar, "progress_back", kBarBack);
    Node* fillNode =
        V::Place(P::SliderImage, bar, {}, {GameController::SliderLength - 12, kSliderHeight - 14});
    auto* fill = fillNode->AddComponent<Image>();
    fill->SetRaycastTarget(false);
    if (auto sprite = V::FindSprite("progress_fill"))
        fill->SetSprite(std::move(sprite));
    else
        fill->SetColor(kGold);
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Horizontal);
    fill->SetFillOrigin(static_cast<int>(Image::OriginHorizontal::Left));
    fill->SetFillAmount(0);

    for (const auto& [listName, picture, color] : {std::tuple{P::EmptyStarList, "star_empty", kEmptyStar},
                                                   std::tuple{P::StarList, "star_filled", kGold}}) {
        Node* list = V::Stretched(listName, bar);
        const float anchors[] = {0.0f, 0.5f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            Node* star = Node::Create("Star" + std::to_string(i), list);
            star->anchorMin = star->anchorMax = {anchors[i], 0.5f};
            star->sizeDelta = {kStarSize, kStarSize};
            V::Picture(star, picture, color);
            star->SetActive(false);
        }
    }
}

// The light texts that sit right on the background picture (the header's, the wheel's countdown,
// the props' names): a dark rim keeps them readable on the pale ones.
Text* Rimmed(Text* text) {
    auto* rim = text->GetNode()->AddComponent<Outline>();
    rim->color = kHeadRim;
    rim->distance = kHeadRimWidth;
    return text;
}

void BuildHead(Node* root, const std::shared_ptr<Font>& font) {
    Node* head = V::Place(P::HeadTools, root, kHeadTools, {1080, 400});
    V::Localized(
        Rimmed(V::Label(P::TitleText, V::Place("Title", head, kTitle, {700, 80}), font, 56, "", kTitleColor)),
        LocalizationKeys::LevelTitle);
    Rimmed(V::Label(P::ScoreText, V::Place("Score", head, kScore, {700, 72}), font, 64, "0", kScoreColor));
    Text* combo = Rimmed(
        V::Label(P::ComboText, V::Place("Combo", head, kCombo, kComboSize), font, 36, "", kComboColor));
    combo->SetAlignment(TextAnchor::MiddleLeft);
    V::Localized(combo, LocalizationKeys::ComboCount);
    combo->GetNode()->Parent()->SetActive(false);
    BuildSlider(head);

    CornerButton(P::MenuBtn, root, {-kCornerButton.x, kCornerButton.y}, "button_round_plum", "menu", font,
                 "=");
    CornerButton(P::TipsBtn, root, kCornerButton, "button_round_blue", "", font, "?");
    CornerButton(P::ShopBtn, root, kSecondRowButton, "button_round_orange", "cart", font, "$");
    Node* wheel = V::MakeClickButton(P::TurnTableBtn, root, {-kSecondRowButton.x, kSecondRowButton.y},
                                     {kCornerButtonSize, kCornerButtonSize}, "button_round_plum", kButton);
    V::Picture(V::Place(P::TurnTableImage, wheel, {0, 4}, {96, 96}), "wheel", kGold);
    Rimmed(V::Label(P::TurnTableText, V::Place("Timer", wheel, {0, -84}, {180, 40}), font, 28));
    wheel->SetActive(false);

    // The coins, under the shop that spends them.
    Node* coins = V::Place(P::CoinObj, root, kCoinObj, kCoinObjSize);
    V::Picture(coins, "progress_back", kBarBack, kBarBack);
    DataManager* catalogue = DataManager::Instance();
    V::Icon("Coin", coins, catalogue ? catalogue->GetPropSprite(3) : nullptr, {kCoinIconSize, kCoinIconSize},
            {-kCoinObjSize.x / 2 + 18, 0}, kGold);
    V::Label(P::CoinCountText, V::Place("Amount", coins, {26, 2}, {kCoinObjSize.x - 90, 64}), font, 44, "0",
             kScoreColor);
}

void BuildBalance(Node* root, const std::shared_ptr<Font>& font) {
    Node* balance = V::Place(P::BalanceObj, root, kBalanceObj, {320, 80});
    V::Picture(balance, "button_green", kPanel);
    V::Icon("CashIcon", balance, "cash_stack", {72, 72}, {-124, 2}, kGold);
    // The amount is the bare number; its dollar sign stands just left of it, as "$20.00".
    V::Label("Currency", V::Place("Currency", balance, {-36, 0}, {44, 80}), font, 40, "$")
        ->SetAlignment(TextAnchor::MiddleRight);
    V::Label(P::BalanceText, V::Place("Amount", balance, {68, 0}, {164, 80}), font, 40)
        ->SetAlignment(TextAnchor::MiddleLeft);
    V::MakeClickButton(P::BalanceBtn, balance, {0, 0}, {320, 80}, "", Color::Rgba8(0, 0, 0, 0));
    // The floating button that offers the cash window again, in the corner beside the props: a
    // board may reach from the header down to the tray, but never there.
    Node* newBtn = V::MakeClickButton(P::BalanceNewBtn, balance, kBalanceNewBtn - kBalanceObj,
                                      {kBalanceNewBtnSize, kBalanceNewBtnSize}, "cash_stack", kGold);
    newBtn->SetActive(false);
    Node* add = V::Place(P::BalanceAddObj, balance, {220, 0}, {140, 60});
    V::Label("Amount", add, font, 34, "", kGold);
    add->SetActive(false);
    balance->SetActive(false);
}

// The information panel behind the balance, a window of the game's own look over everything but
// the completion screen: what the player holds, what it takes to cash out, and the way back.
void BuildBalancePanel(Node* root, const std::shared_ptr<Font>& font) {
    const WindowFrame frame =
        WindowFrame::Build(root, P::BalancePanel, kBalancePanelSize, LocalizationKeys::CurrentBalance, font,
                           /*closeButton=*/true);
    Node* panel = frame.content;
    V::Picture(V::Place("CashIcon", panel, {0, 170}, {260, 260}), "cash_stack", kCash);
    V::Label(P::BalancePanelText, V::Place("Amount", panel, {0, -10}, {760, 110}), font, 80, "", kWindowInk);
    V::Localized(V::Label(P::BalanceRedeemText, V::Place("Redeem", panel, {0, -125}, {760, 100}), font, 42,
                          "", kWindowInk, /*wrap=*/true),
                 LocalizationKeys::BalanceRedeem);
    Node* keep = V::MakeClickButton(P::KeepPlayBtn, panel, {0, -290}, {560, 150}, "button_green", kPlus);
    Text* caption = V::Label("Caption", keep, font, 52);
    caption->GetNode()->anchoredPosition = {0, 6};
    V::Localized(caption, LocalizationKeys::KeepPlaying);
    frame.root->SetActive(false);
}

// The board, the tray and the guide's backdrop, which the guide moves between them.
void BuildPlay(Node* root, const std::shared_ptr<Font>& font) {
    Node* play = V::Stretched("Play", root);
    // It darkens, it never takes the finger away from the tiles.
    V::Backdrop(P::GuideBg, play, kBackdrop, /*raycast=*/false)->GetNode()->SetActive(false);

    Node* board = V::Place(P::Board, play, kBoard, {0, 0});
    board->AddComponent<CardController>();

    Node* trayArea = V::Place("TrayArea", play, kTray, {0, 0});
    V::Picture(V::Place("TrayBack", trayArea, {0, 0}, kTrayBackSize), "tray_back", kTrayBack);
    Node* slots = V::Place("Slots", trayArea, {0, 0}, {0, 0});
    for (int i = 0; i < MergeController::MaxCardNum; ++i)
        V::Picture(V::Place("Slot" + std::to_string(i), slots,
                            {static_cast<float>(i) * MergeController::CardWidth - 420 + kTrayShift, 0},
                            {kSlotSize, kSlotSize}),
                   "tray_slot", kSlot);
    // The tray owns every child of its node, so nothing else lives there.
    Node* tray = V::Place(P::Tray, trayArea, {kTrayShift, 0}, {0, 0});
    tray->AddComponent<MergeController>();
    // After the tray, so a merge's points float over its tiles.
    Node* floats = V::Place(P::ScoreFloat, trayArea, {kTrayShift, 0}, {260, 64});
    V::Label("Label", floats, font, 52, "", kScoreColor);
    floats->SetActive(false);
}

void BuildProp(Node* bottom, const char* button, const char* countText, const char* mark, float x, int kind,
               const char* picture, const char* key, const std::shared_ptr<Font>& font) {
    Node* node =
        V::MakeClickButton(button, bottom, {x, 0}, {kPropButtonSize, kPropButtonSize}, picture, kButton);
    DataManager* catalogue = DataManager::Instance();
    V::Icon("Icon", node, catalogue ? catalogue->GetPropSprite(kind) : nullptr,
            {kPropIconSize, kPropIconSize}, {0, 4}, Color::Rgba8(0xFF, 0xFF, 0xFF, 0));
    V::Localized(
        Rimmed(V::Label("Caption", V::Place("Name", node, {0, -112}, {260, 44}), font, 32, "", kTitleColor)),
        key);
    Node* badge = V::Place("Badge", node, kPropBadge, {kPropBadgeSize, kPropBadgeSize});
    V::Picture(badge, "button_round_red", kBadge);
    V::Label(countText, badge, font, 34);
    // Shown when none is owned: pressing then opens the shop.
    Node* plus = V::Place(mark, node, kPropBadge, {kPropBadgeSize, kPropBadgeSize});
    V::Picture(plus, "button_round_green", kPlus);
    V::Label("Plus", plus, font, 46, "+");
    plus->SetActive(false);
}

void BuildBottom(Node* root, const std::shared_ptr<Font>& font) {
    Node* bottom = V::Place(P::BottomTools, root, kBottomTools, {1080, 240});
    BuildProp(bottom, P::BackPropBtn, P::BackPropCountText, P::BackPropMark, -kPropSpacing, 0,
              "button_round_blue", LocalizationKeys::PropUndo, font);
    BuildProp(bottom, P::TipPropBtn, P::TipPropCountText, P::TipPropMark, 0, 1, "button_round_orange",
              LocalizationKeys::PropHint, font);
    BuildProp(bottom, P::ShufflePropBtn, P::ShufflePropCountText, P::ShufflePropMark, kPropSpacing, 2,
              "button_round_green", LocalizationKeys::PropShuffle, font);
}

void BuildGuide(Node* root, const std::shared_ptr<Font>& font) {
    for (const auto& [name, key] : {std::pair{P::GuideText1, LocalizationKeys::GuideTapTile},
                                    std::pair{P::GuideText2, LocalizationKeys::GuideMergeTiles}}) {
        Node* node = V::Place(name, root, kGuideText, kGuideTextSize);
        node->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
        V::Paint(node, kGuideBand);
        Node* inner = V::Place("Inner", node, {}, {kGuideTextSize.x - 60, kGuideTextSize.y - 20});
        V::Localized(V::Label("Text", inner, font, 46, "", V::kWhite, /*wrap=*/true), key);
        node->SetActive(false);
    }
    Node* hand = V::Place(P::GuideHand, root, {0, -300}, {kHandSize, kHandSize});
    V::Picture(V::Place("Picture", hand, kHandTip, {kHandSize, kHandSize}), "hand", kHand);
    hand->SetActive(false);
}

} // namespace

Node* GameScreen::Build(const std::shared_ptr<Font>& font) {
    Node* root = Node::Create("GameScreen");
    auto* canvas = root->AddComponent<Canvas>();
    // The whole screen stays in view on any window shape; the background picture and the dimmers
    // reach on past it to the window's edges, so no bare bar shows beside or above it.
    canvas->SetScaleMode(CanvasScaleMode::Fit);
    canvas->SetClipsToCanvas(false);

    Node* background = V::Stretched(P::BackgroundImage, root);
    // Scaled in its own proportions until it covers the window, cut where the window is narrower.
    background->AddComponent<ScreenCover>();
    auto* picture = background->AddComponent<Image>();
    picture->SetColor(kBackground);
    picture->SetRaycastTarget(false);

    BuildHead(root, font);
    BuildBalance(root, font);
    BuildPlay(root, font);
    BuildBottom(root, font);
    BuildGuide(root, font);
    BuildBalancePanel(root, font);
    CompletePanelView::Build(root, font);

    // Last, so it finds every part it looks for.
    root->AddComponent<GameController>();
    return root;
}

} // namespace pv
