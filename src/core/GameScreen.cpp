#include "core/GameScreen.h"

#include "core/CardController.h"
#include "core/GameController.h"
#include "core/MergeController.h"
#include "core/RoundedImage.h"
#include "economy/CompletePanelView.h"
#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "text/LocalizationKeys.h"
#include "text/LocalizationText.h"

#include <string>

namespace pv {
namespace {

using P = GameScreen::Part;

// Layout of the 1080 x 1920 reference screen, origin at its centre, y up.
constexpr Vec2 kHeadTools{0, 760};
constexpr Vec2 kCornerButton{440, 860};
constexpr Vec2 kSecondRowButton{440, 720};
constexpr float kCornerButtonSize = 120;
constexpr Vec2 kBalanceObj{0, 560};
constexpr Vec2 kBoard{0, 120};
constexpr Vec2 kTray{0, -560};
constexpr Vec2 kBottomTools{0, -820};
constexpr float kPropSpacing = 300;
constexpr float kPropButtonSize = 160;
constexpr float kSliderHeight = 36;
constexpr float kStarSize = 64;
constexpr Vec2 kGuideText{0, 520};

constexpr Color kBackground = Color::Rgba8(0xF4, 0xE9, 0xD8);
constexpr Color kInk = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kPanel = Color::Rgba8(0xE3, 0xCF, 0xB4);
constexpr Color kButton = Color::Rgba8(0xD9, 0x8E, 0x4A);
constexpr Color kBadge = Color::Rgba8(0xC0, 0x39, 0x2B);
constexpr Color kGold = Color::Rgba8(0xF2, 0xB8, 0x2E);
constexpr Color kEmptyStar = Color::Rgba8(0xB8, 0xA8, 0x94);
constexpr Color kBarBack = Color::Rgba8(0x8A, 0x6E, 0x55);
constexpr Color kBackdrop = Color::Rgba8(0x00, 0x00, 0x00, 0x99);
constexpr Color kHand = Color::Rgba8(0xFF, 0xFF, 0xFF, 0xE6);

Node* Place(const char* name, Node* parent, Vec2 position, Vec2 size) {
    Node* node = Node::Create(name, parent);
    node->anchoredPosition = position;
    node->sizeDelta = size;
    return node;
}

Node* Stretched(const char* name, Node* parent) {
    Node* node = Node::Create(name, parent);
    node->StretchToParent();
    return node;
}

Image* Paint(Node* node, Color color, bool raycast = false) {
    auto* image = node->AddComponent<RoundedImage>();
    image->SetColor(color);
    image->SetCornerRadius(std::min(node->sizeDelta.x, node->sizeDelta.y) / 4);
    image->SetRaycastTarget(raycast);
    return image;
}

Text* Label(const char* name, Node* parent, const std::shared_ptr<Font>& font, int size,
            std::string text = {}, Color color = kInk) {
    Node* node = Stretched(name, parent);
    auto* label = node->AddComponent<Text>();
    label->SetRaycastTarget(false);
    label->SetFont(font);
    label->SetFontSize(size);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    label->SetColor(color);
    label->SetRichText(true);
    label->SetText(std::move(text));
    return label;
}

LocalizationText* Localized(Text* text, const char* key) {
    auto* localized = text->GetNode()->AddComponent<LocalizationText>();
    localized->KeyString = key;
    return localized;
}

Node* MakeButton(const char* name, Node* parent, Vec2 position, Vec2 size, Color color) {
    Node* node = Place(name, parent, position, size);
    Paint(node, color, /*raycast=*/true);
    node->AddComponent<Button>();
    return node;
}

// A round button in a corner with a one-word caption until its icon comes.
Node* CornerButton(const char* name, Node* parent, Vec2 position, const std::shared_ptr<Font>& font,
                   const char* caption) {
    Node* node = MakeButton(name, parent, position, {kCornerButtonSize, kCornerButtonSize}, kButton);
    Label("Caption", node, font, 28, caption, Color::Rgba8(0xFF, 0xFF, 0xFF));
    return node;
}

// The progress bar with the earned stars over the empty ones, anchored at its left end, middle
// and right end.
void BuildSlider(Node* head, const std::shared_ptr<Font>& /*font*/) {
    Node* bar = Place("Slider", head, {0, -70}, {GameController::SliderLength, kSliderHeight});
    Paint(bar, kBarBack);
    Node* fillNode = Stretched(P::SliderImage, bar);
    auto* fill = fillNode->AddComponent<Image>();
    fill->SetRaycastTarget(false);
    fill->SetColor(kGold);
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Horizontal);
    fill->SetFillOrigin(static_cast<int>(Image::OriginHorizontal::Left));
    fill->SetFillAmount(0);

    for (const auto& [listName, color] :
         {std::pair{P::EmptyStarList, kEmptyStar}, std::pair{P::StarList, kGold}}) {
        Node* list = Stretched(listName, bar);
        const float anchors[] = {0.0f, 0.5f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            Node* star = Node::Create("Star" + std::to_string(i), list);
            star->anchorMin = star->anchorMax = {anchors[i], 0.5f};
            star->sizeDelta = {kStarSize, kStarSize};
            Paint(star, color);
            star->SetActive(false);
        }
    }
}

void BuildHead(Node* root, const std::shared_ptr<Font>& font) {
    Node* head = Place(P::HeadTools, root, kHeadTools, {1080, 300});
    Localized(Label(P::TitleText, Place("Title", head, {0, 90}, {700, 80}), font, 56),
              LocalizationKeys::LevelTitle);
    Label(P::ScoreText, Place("Score", head, {0, 10}, {700, 64}), font, 44, "0");
    BuildSlider(head, font);

    CornerButton(P::MenuBtn, root, {-kCornerButton.x, kCornerButton.y}, font, "Menu");
    CornerButton(P::TipsBtn, root, kCornerButton, font, "?");
    CornerButton(P::ShopBtn, root, kSecondRowButton, font, "Shop");
    Node* wheel = CornerButton(P::TurnTableBtn, root, {-kSecondRowButton.x, kSecondRowButton.y}, font, "");
    Paint(Place(P::TurnTableImage, wheel, {}, {90, 90}), kGold);
    Label(P::TurnTableText, Place("Timer", wheel, {0, -80}, {160, 40}), font, 26);
    wheel->SetActive(false);
}

void BuildBalance(Node* root, const std::shared_ptr<Font>& font) {
    Node* balance = Place(P::BalanceObj, root, kBalanceObj, {320, 80});
    Paint(balance, kPanel);
    Label(P::BalanceText, balance, font, 36);
    MakeButton(P::BalanceBtn, balance, {0, 0}, {320, 80}, Color::Rgba8(0, 0, 0, 0));
    Node* newBtn = MakeButton(P::BalanceNewBtn, balance, {0, 0}, {320, 80}, Color::Rgba8(0, 0, 0, 0));
    newBtn->SetActive(false);
    Node* add = Place(P::BalanceAddObj, balance, {200, 0}, {120, 60});
    Label("Amount", add, font, 30, "", kGold);
    add->SetActive(false);
    balance->SetActive(false);

    Node* panel = Place(P::BalancePanel, root, {0, 0}, {900, 600});
    Paint(panel, kPanel);
    Localized(Label(P::BalanceRedeemText, Place("Redeem", panel, {0, 120}, {800, 120}), font, 40),
              LocalizationKeys::BalanceRedeem);
    Node* keep = MakeButton(P::KeepPlayBtn, panel, {0, -180}, {400, 110}, kButton);
    Localized(Label("Caption", keep, font, 36, "", Color::Rgba8(0xFF, 0xFF, 0xFF)),
              LocalizationKeys::KeepPlaying);
    panel->SetActive(false);
}

// The board, the tray and the guide's backdrop, which the guide moves between them.
void BuildPlay(Node* root) {
    Node* play = Stretched("Play", root);
    Node* backdrop = Stretched(P::GuideBg, play);
    auto* dark = backdrop->AddComponent<Image>();
    dark->SetColor(kBackdrop);
    // It darkens, it never takes the finger away from the tiles.
    dark->SetRaycastTarget(false);
    backdrop->SetActive(false);

    Node* board = Place(P::Board, play, kBoard, {0, 0});
    board->AddComponent<CardController>();

    Node* trayArea = Place("TrayArea", play, kTray, {0, 0});
    Paint(Place("TrayBack", trayArea, {0, 0}, {7 * MergeController::CardWidth + 40, 160}), kPanel);
    // The tray owns every child of its node, so nothing else lives there.
    Node* tray = Place(P::Tray, trayArea, {0, 0}, {0, 0});
    tray->AddComponent<MergeController>();
}

void BuildProp(Node* bottom, const char* button, const char* countText, const char* mark, float x,
               const char* key, const std::shared_ptr<Font>& font) {
    Node* node = MakeButton(button, bottom, {x, 0}, {kPropButtonSize, kPropButtonSize}, kButton);
    Localized(Label("Caption", node, font, 30, "", Color::Rgba8(0xFF, 0xFF, 0xFF)), key);
    Node* badge = Place("Badge", node, {60, 60}, {60, 60});
    Paint(badge, kBadge);
    Label(countText, badge, font, 30, "", Color::Rgba8(0xFF, 0xFF, 0xFF));
    // Shown when none is owned: pressing then opens the shop.
    Node* plus = Place(mark, node, {60, 60}, {60, 60});
    Paint(plus, kGold);
    Label("Plus", plus, font, 40, "+", Color::Rgba8(0xFF, 0xFF, 0xFF));
    plus->SetActive(false);
}

void BuildBottom(Node* root, const std::shared_ptr<Font>& font) {
    Node* bottom = Place(P::BottomTools, root, kBottomTools, {1080, 200});
    BuildProp(bottom, P::BackPropBtn, P::BackPropCountText, P::BackPropMark, -kPropSpacing,
              LocalizationKeys::PropUndo, font);
    BuildProp(bottom, P::TipPropBtn, P::TipPropCountText, P::TipPropMark, 0, LocalizationKeys::PropHint,
              font);
    BuildProp(bottom, P::ShufflePropBtn, P::ShufflePropCountText, P::ShufflePropMark, kPropSpacing,
              LocalizationKeys::PropShuffle, font);
}

void BuildGuide(Node* root, const std::shared_ptr<Font>& font) {
    for (const auto& [name, key] : {std::pair{P::GuideText1, LocalizationKeys::GuideTapTile},
                                    std::pair{P::GuideText2, LocalizationKeys::GuideMergeTiles}}) {
        Node* node = Place(name, root, kGuideText, {900, 120});
        node->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
        Localized(Label("Text", node, font, 44, "", Color::Rgba8(0xFF, 0xFF, 0xFF)), key);
        node->SetActive(false);
    }
    Node* hand = Place(P::GuideHand, root, {0, -300}, {100, 100});
    Paint(hand, kHand);
    hand->SetActive(false);
}

} // namespace

Node* GameScreen::Build(const std::shared_ptr<Font>& font) {
    Node* root = Node::Create("GameScreen");
    root->AddComponent<Canvas>();

    Node* background = Stretched(P::BackgroundImage, root);
    auto* picture = background->AddComponent<Image>();
    picture->SetColor(kBackground);
    picture->SetRaycastTarget(false);

    BuildHead(root, font);
    BuildBalance(root, font);
    BuildPlay(root);
    BuildBottom(root, font);
    BuildGuide(root, font);
    CompletePanelView::Build(root, font);

    // Last, so it finds every part it looks for.
    root->AddComponent<GameController>();
    return root;
}

} // namespace pv
