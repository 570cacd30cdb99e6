/*
 * Builds the level browser's nodes in code and connects them when the panel starts. Register
 * stores a builder under the panel's path; Build creates the frame, the star total, the list and
 * the jump button, and hands their references to the ExplorePanel on the root. Start then adds the
 * handlers, gives the list its fill callback and shows it. That callback reads CurLevel, so the
 * level must be set before the list is shown.
 */
#include "ui/ExplorePanel.h"

#include "audio/AudioModule.h"
#include "economy/PlayerDataModule.h"
#include "engine/res/Templates.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsManager.h"
#include "text/LocalizationKeys.h"
#include "ui/CircularScrollRect.h"
#include "ui/ExploreChildItem.h"
#include "ui/MenuFrame.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"
#include "ui/ViewBuilder.h"

#include <string>

namespace pv {
namespace {

using V = ViewBuilder;

constexpr Vec2 kPanelSize{960, 1560};
constexpr Vec2 kPlane{880, 1090};
// Offsets run from the panel's centre, which reaches 780 up and down. The star row covers 550 to
// 650, the list 525 to -565 and the button -580 to -720, so changing one size or offset means
// checking its neighbours.
constexpr float kPlaneY = -20;
constexpr int kColumns = 4;
constexpr float kSpacing = 22;
// Four cells and three gaps take 4 * 200 + 3 * 22 = 866, which fits the 880 of the plane.
constexpr Vec2 kCell{200, 220};
constexpr Vec2 kStarsBox{600, 100};
constexpr float kStarsY = 600;
constexpr Vec2 kExactButton{560, 140};
constexpr float kExactY = -650;
constexpr Color kInk = Color::Rgba8(0x5A, 0x2D, 0x5C);
constexpr Color kOpen = Color::Rgba8(0x5C, 0xC4, 0x6A);
constexpr Color kGold = Color::Rgba8(0xFF, 0xC9, 0x3C);
constexpr Color kNumber = Color::Rgba8(0xFF, 0xFF, 0xFF);


// Builds both looks of a cell, playable and locked, so that ExploreChildItem::Refresh only has to
// switch nodes and sprites when the cell is reused.
Node* MakeLevelCell(Node* parent, const std::shared_ptr<Font>& font) {
    Node* cell = V::Place("LevelCell", parent, {}, kCell);
    auto* item = cell->AddComponent<ExploreChildItem>();
    item->LockSprite = V::FindSprite("button_green");
    item->NoLockSprite = V::FindSprite("button_grey");
    item->Background = V::Picture(cell, "button_green", kOpen, V::kWhite, /*raycast=*/true);
    item->LevelButton = cell->AddComponent<Button>();
    Node* numberBox = V::Place("Number", cell, {0, 34}, {kCell.x - 24, 90});
    item->LevelText = V::Label("LevelText", numberBox, font, 64, "", kNumber);

    Node* open = V::Stretched("LockParent", cell);
    // Offsets are -58, 0 and 58; stars 56 wide leave 2 between them.
    for (int k = 0; k < 3; ++k)
        V::Icon("Empty" + std::to_string(k), open, "star_empty", {56, 56}, {(k - 1) * 58.0f, -56},
                Color::Rgba8(0xB8, 0xA8, 0x94));
    // Filled stars sit exactly over the empty ones, so hiding one uncovers the empty star beneath.
    Node* stars = V::Stretched("StarList", open);
    for (int k = 0; k < 3; ++k) {
        Image* star = V::Icon("Star" + std::to_string(k), stars, "star_filled", {56, 56},
                              {(k - 1) * 58.0f, -56}, kGold);
        // Order matters: Refresh lights stars from the front of the list.
        item->StarList.emplace_back(star->GetNode());
    }
    Node* locked = V::Stretched("NoLockParent", cell);
    V::Icon("Lock", locked, "lock", {72, 72}, {0, -52}, kInk);
    locked->SetActive(false);
    item->LockParent = open;
    item->NoLockParent = locked;
    return cell;
}

Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    MenuFrame frame =
        MenuFrame::Build("ExplorePanel", parent, font, kPanelSize, LocalizationKeys::LevelBrowserTitle);
    auto* panel = frame.root->AddComponent<ExplorePanel>();
    panel->SetContent(frame.panel);
    panel->ShowType = PanelShowType::Largen;
    panel->EscapeType = WindowEscapeType::Close;
    Node* p = frame.panel;
    panel->BackBtn = frame.close->GetComponent<Button>();

    Node* starsBox = V::Place("Stars", p, {0, kStarsY}, kStarsBox);
    // 60 in from the left edge of the box: -300 + 60 = -240.
    V::Icon("Star", starsBox, "star_filled", {84, 84}, {-kStarsBox.x / 2 + 60, 0}, kGold);
    Node* captionBox = V::Place("CaptionBox", starsBox, {20, 0}, {kStarsBox.x - 200, kStarsBox.y});
    Text* caption = V::Label("Caption", captionBox, font, 48, "", kInk);
    caption->SetAlignment(TextAnchor::MiddleLeft);
    V::Localized(caption, LocalizationKeys::TotalStars);
    Node* totalBox = V::Place("Total", starsBox, {kStarsBox.x / 2 - 70, 0}, {140, kStarsBox.y});
    Text* total = V::Label("TotalStarNum", totalBox, font, 56, "0", kInk);
    total->SetAlignment(TextAnchor::MiddleRight);
    panel->TotalStarNum = total;

    Node* view = V::Place("LoopScrollRect", p, {0, kPlaneY}, kPlane);
    view->AddComponent<Graphic>()->SetColor({1, 1, 1, 0});
    view->AddComponent<RectMask2D>();
    Node* content = Node::Create("Content", view);
    // Pinned by its top left corner, so a change of height leaves the top edge in place.
    content->anchorMin = content->anchorMax = content->pivot = {0, 1};
    content->sizeDelta = kPlane;
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetVertical(true);
    auto* list = view->AddComponent<CircularScrollRect>();
    list->m_Row = kColumns;
    list->m_Spacing = kSpacing;
    list->Top = kSpacing;
    list->Bottom = kSpacing;
    // The font is captured by value, so it stays alive for as long as the list may still make
    // cells.
    list->SetCellTemplate([font](Node* cellParent) { return MakeLevelCell(cellParent, font); });
    panel->LoopScrollRect = list;

    Node* exact = MenuFrame::CaptionButton("ExactBtn", p, font, {0, kExactY}, kExactButton, "button_orange",
                                           LocalizationKeys::CurrentLevel, 54);
    panel->ExactBtn = exact->GetComponent<Button>();
    return frame.root;
}

} // namespace

void ExplorePanel::Register(Templates& templates, std::shared_ptr<Font> font) {
    templates.Register(UIPath::ExplorePanel, [font](Node* parent) { return Build(parent, font); });
}

void ExplorePanel::Start() {
    if (Button* b = BackBtn.Get())
        b->onClick.AddListener([this] {
            AudioModule::Instance().PlayClick();
            UIManager::Instance().CloseUI(this);
        });
    if (Button* b = ExactBtn.Get())
        b->onClick.AddListener([this] {
            AudioModule::Instance().PlayClick();
            // The level is read at the tap, not taken from CurLevel, which is set once in Start.
            if (CircularScrollRect* list = LoopScrollRect.Get())
                list->TweenMoveToPos(PlayerDataModule::Instance().CurrentLevel(), kJumpSeconds);
        });
    CircularScrollRect* list = LoopScrollRect.Get();
    if (list)
        list->Init([this](Node* cell, int index) {
            // The list can pass a null cell or one without an ExploreChildItem; both are skipped.
            if (!cell) return;
            if (auto* item = cell->GetComponent<ExploreChildItem>()) item->Refresh(index, CurLevel);
        });
    PlayerDataModule& player = PlayerDataModule::Instance();
    // Must come before ShowList: the fill callback compares each index with CurLevel to choose
    // between stars and lock.
    CurLevel = player.CurrentLevel();
    if (Text* text = TotalStarNum.Get()) text->SetText(std::to_string(player.TotalStarNum()));
    if (list) list->ShowList(kLevelCount, CurLevel);
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShowLevelsPanel);
}

} // namespace pv
