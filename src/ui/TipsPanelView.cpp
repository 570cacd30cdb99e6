#include "ui/TipsPanelView.h"

#include "core/RoundedImage.h"
#include "economy/DataManager.h"
#include "economy/TipCard.h"
#include "economy/TipCardGroup.h"
#include "economy/TipController.h"
#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "text/LocalizationKeys.h"
#include "ui/ClickAudio.h"
#include "ui/ColorGradualChange.h"
#include "ui/TipsPanel.h"
#include "ui/TipsPanelLayout.h"
#include "ui/UIPath.h"
#include "ui/ViewBuilder.h"

namespace pv {
namespace {

using P = TipsPanelView::Part;
using V = ViewBuilder;

// Layout, in units of the 1080 x 1920 reference screen, origin at the panel's centre, y up. The
// parts above the balance keep their distance from the panel's top edge, those below it from its
// bottom edge; without the balance band the panel is that much shorter (TipsPanelLayout).
constexpr Vec2 kPanel{0, 0};
constexpr float kPanelWidth = 960;
constexpr float kPanelHeight = 1400; // with the balance band
constexpr float kBalanceBand = 195;  // what the balance and bonus lines add between demo and rules
constexpr float kHeaderFromTop = 60; // centre below the top edge
constexpr float kDemoFromTop = 440;  // centre below the top edge
constexpr Vec2 kHeaderSize{820, 170};
constexpr Vec2 kDemoSize{860, 580};
constexpr Vec2 kBoard{0, 70};
constexpr Vec2 kTray{0, -170};
constexpr Vec2 kTraySize{740, 136};
// The tray's slots run from -336 to 240 around the tiles' parent; this centres them on the tray.
constexpr Vec2 kTrayTiles{48, 0};
constexpr float kBalanceBelowDemo = 370; // centre below the demo's centre
constexpr float kBonusBelowDemo = 460;
// The floating added amount rises inside the demo, from just above the tray.
constexpr Vec2 kBalanceAdd{0, -50};
constexpr float kRulesFromBottom = 320; // centre above the bottom edge
constexpr Vec2 kRulesSize{840, 250};
constexpr float kCloseFromBottom = 110;
constexpr Vec2 kCloseSize{460, 130};
constexpr float kPicture = 91.0f;
constexpr float kCorner = 14.0f;

constexpr Color kBackdrop = Color::Rgba8(0x10, 0x06, 0x16, 0xC0);
constexpr Color kPanelColor = Color::Rgba8(0xFB, 0xF3, 0xE8);
constexpr Color kRibbon = Color::Rgba8(0x8E, 0x4F, 0xB0);
constexpr Color kDemoBack = Color::Rgba8(0xE9, 0xDC, 0xF2);
constexpr Color kTrayBack = Color::Rgba8(0x4A, 0x2A, 0x58);
constexpr Color kInk = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kGreen = Color::Rgba8(0x3F, 0xB5, 0x4A);
constexpr Color kOrange = Color::Rgba8(0xF0, 0x8A, 0x24);
constexpr Color kCash = Color::Rgba8(0x2E, 0x9E, 0x3C);
constexpr Color kFace = Color::Rgba8(0xFB, 0xF1, 0xDC);
constexpr Color kClear = Color::Rgba8(0xFF, 0xFF, 0xFF, 0x00);
constexpr Color kLabel = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kCover = Color::Rgba8(0x10, 0x0C, 0x08, 0x8C);

// A demo tile: the tile set's picture of its value (a cream square with the number without
// one) and a darkening shown while it is covered.
TipCard* BuildTile(Node* parent, const std::shared_ptr<Font>& font) {
    const bool pictures = DataManager::Instance() != nullptr;
    Node* tile = V::Place("TipCard", parent, {}, {TipsPanelView::TileSize, TipsPanelView::TileSize});
    auto* face = tile->AddComponent<RoundedImage>();
    face->SetColor(pictures ? kClear : kFace);
    face->SetCornerRadius(kCorner);
    face->SetRaycastTarget(false);

    Node* iconNode = V::Place("Icon", tile, {}, {kPicture, kPicture});
    auto* icon = iconNode->AddComponent<Image>();
    icon->SetRaycastTarget(false);
    icon->SetPreserveAspect(true);
    iconNode->SetActive(false);

    Text* label = V::Label("Text", tile, font, 36, {}, kLabel);

    Node* mask = V::Place("Mask", tile, {}, {kPicture, kPicture});
    auto* shade = mask->AddComponent<RoundedImage>();
    shade->SetColor(kCover);
    shade->SetCornerRadius(pictures ? kPicture / 2 : kCorner);
    shade->SetRaycastTarget(false);
    mask->SetActive(false);

    auto* card = tile->AddComponent<TipCard>();
    card->m_ImageBackground = face;
    card->m_Icon = icon;
    card->m_Text = label;
    card->Mask = mask;
    return card;
}

TipCardGroup* BuildLayer(Node* parent, const std::shared_ptr<Font>& font) {
    Node* layer = V::Place("TipCardGroup", parent, {}, {0, 0});
    auto* group = layer->AddComponent<TipCardGroup>();
    group->CardTemplate = [font](Node* where) { return BuildTile(where, font); };
    return group;
}

// Places the panel's parts for a panel with or without the balance band.
void LayPanel(Node* panel, bool withBalance) {
    const float height = kPanelHeight - (withBalance ? 0 : kBalanceBand);
    const float top = height / 2;
    const float bottom = -height / 2;
    const float demoY = top - kDemoFromTop;
    panel->sizeDelta = {kPanelWidth, height};
    const auto place = [panel](const char* part, float y) {
        if (Node* node = panel->Find(part)) node->anchoredPosition = {0, y};
    };
    place("Header", top - kHeaderFromTop);
    place(P::Demo, demoY);
    place(P::BalanceObj, demoY - kBalanceBelowDemo);
    place(P::BonusText, demoY - kBonusBelowDemo);
    place(P::Rules, bottom + kRulesFromBottom);
    place(P::CloseBtn, bottom + kCloseFromBottom);
}

void BuildDemo(Node* panel, const std::shared_ptr<Font>& font) {
    Node* demo = V::Place(P::Demo, panel, {}, kDemoSize);
    V::Picture(demo, "tips_board", kDemoBack);
    Node* board = V::Place(P::Board, demo, kBoard, {0, 0});
    Node* tray = V::Place("TrayBack", demo, kTray, kTraySize);
    V::Picture(tray, "tips_tray", kTrayBack);
    Node* tiles = V::Place(P::Tray, tray, kTrayTiles, {0, 0});

    Node* balance = V::Place(P::BalanceObj, panel, {}, {320, 92});
    V::Picture(balance, "button_green", kGreen);
    Node* sign = V::Place("Dollar", balance, {-112, 4}, {70, 70});
    V::Picture(sign, "button_round_orange", kOrange);
    V::Label("Sign", sign, font, 44, "$");
    Text* amount = V::Label(P::BalanceText, V::Place("Amount", balance, {40, 4}, {220, 80}), font, 48);

    Node* bonus = V::Place(P::BonusText, panel, {}, {820, 60});
    V::Localized(V::Label("Text", bonus, font, 36, {}, kCash), LocalizationKeys::ComboBonus);

    auto* controller = demo->AddComponent<TipController>();
    controller->CardGroupParent = board;
    controller->CardParent = tiles;
    controller->BalanceObj = balance;
    controller->BalanceText = amount;
    controller->BonusText = bonus;
    controller->LayerTemplate = [font](Node* where) { return BuildLayer(where, font); };
    // The added amount rises over the demo rather than from the balance below it, so it stays
    // on the mat instead of crossing its bottom edge.
    controller->BalanceAddObj = [font, mat = NodeRef(demo)](Node* where) {
        Node* rise = V::Place("BalanceAdd", mat ? mat.Get() : where, kBalanceAdd, {260, 70});
        return V::Label("Text", rise, font, 44, {}, kCash);
    };
}

} // namespace

Node* TipsPanelView::Build(Node* parent, const std::shared_ptr<Font>& font) {
    Node* root = V::Stretched("TipsPanel", parent);
    V::Backdrop(P::Backdrop, root, kBackdrop);

    Node* panel = V::Place(P::Panel, root, kPanel, {kPanelWidth, kPanelHeight});
    V::Picture(panel, "panel", kPanelColor, ViewBuilder::kWhite, /*raycast=*/true);
    Node* ribbon = V::Place("Header", panel, {}, kHeaderSize);
    V::Picture(ribbon, "panel_header", kRibbon);
    Node* title = V::Place(P::Title, ribbon, {0, 6}, {kHeaderSize.x - 240, kHeaderSize.y - 40});
    Text* heading = V::Label("Text", title, font, 58);
    V::Localized(heading, LocalizationKeys::HowToPlayTitle);
    heading->GetNode()->AddComponent<ColorGradualChange>()->color = Color::Rgba8(0xFF, 0xE3, 0x8A);

    BuildDemo(panel, font);

    Node* rules = V::Place(P::Rules, panel, {}, kRulesSize);
    V::Localized(V::Label("Text", rules, font, 34, {}, kInk, /*wrap=*/true), LocalizationKeys::HowToPlayText);

    // Its handler plays no sound: the button's own ClickAudio clicks.
    Node* close = V::MakeClickButton(P::CloseBtn, panel, {}, kCloseSize, "button_green", kGreen);
    V::Localized(V::Label("Text", close, font, 50), LocalizationKeys::Close);
    V::Jelly(close, "button_green", kGreen);

    LayPanel(panel, true);
    auto* layout = panel->AddComponent<TipsPanelLayout>();
    layout->Balance = panel->Find(P::BalanceObj);
    layout->Lay = [ref = NodeRef(panel)](bool withBalance) {
        if (Node* laid = ref.Get()) LayPanel(laid, withBalance);
    };

    auto* window = root->AddComponent<TipsPanel>();
    window->EscapeType = WindowEscapeType::Close;
    window->ShowType = PanelShowType::Largen;
    window->SetContent(panel);
    window->CloseBtn = close->GetComponent<Button>();
    return root;
}

void TipsPanelView::Register(Templates& templates, std::shared_ptr<Font> font) {
    templates.Register(UIPath::TipsPanel, [font](Node* parent) { return Build(parent, font); });
}

} // namespace pv
