/*
 * Builds the theme window from code and runs its two tabs. Register hands Build to the templates;
 * Build makes the frame, the tabs, the background cells and one tile-set cell, and fills the
 * references that the panel's methods use. Start then wires the buttons, opens the backgrounds tab
 * and starts a coroutine that adds the other tile-set cells. Background picks are handled here by
 * index, while tile-set picks are handled by the cells themselves.
 */
#include "ui/ThemePanel.h"

#include "audio/AudioModule.h"
#include "economy/DataManager.h"
#include "economy/PlayerDataModule.h"
#include "engine/base/Log.h"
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
#include "ui/MenuFrame.h"
#include "ui/ThemeChildItem.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"
#include "ui/ViewBuilder.h"

#include <string>

namespace pv {
namespace {

using V = ViewBuilder;

const Logger kLog{"ThemePanel"};

constexpr Vec2 kPanelSize{960, 1560};
constexpr Vec2 kTabSize{400, 130};
constexpr float kTabY = 600;
constexpr Vec2 kPlane{880, 1180};
constexpr float kPlaneY = -110;
constexpr float kGap = 28;
// Backgrounds: three to a line, in the screen's own proportions.
constexpr int kSkinColumns = 3;
constexpr Vec2 kSkinCell{264, 440};
// Tile sets: two to a line.
constexpr int kThemeColumns = 2;
// Both grids come out equally wide, 3 * 264 + 2 * 28 = 848 and 2 * 410 + 28 = 848, so the two tabs
// share a side margin of 16 within the 880 plane.
constexpr Vec2 kThemeCell{410, 410};
constexpr int kThumbPixels = 360;
constexpr Color kFrame = Color::Rgba8(0xFF, 0xC9, 0x3C);
constexpr Color kCell = Color::Rgba8(0xF6, 0xE6, 0xF0);

// Where cell `index` of a grid hangs in a content that hangs from its top-left corner.
Vec2 GridPosition(int index, int columns, Vec2 cell) {
    // Gives the cell's centre, with y negative downwards. For tile set 3: width 848, left 16,
    // column 1, row 1, so x = 16 + 438 + 205 = 659 and y = -(28 + 438 + 205) = -671.
    const float width = columns * cell.x + (columns - 1) * kGap;
    const float left = (kPlane.x - width) / 2;
    const int col = index % columns, row = index / columns;
    return {left + col * (cell.x + kGap) + cell.x / 2, -(kGap + row * (cell.y + kGap) + cell.y / 2)};
}

void HangAt(Node* cell, Vec2 position) {
    // GridPosition measures from the content's top-left corner to the cell's middle, so the
    // anchors and the pivot have to match that.
    cell->anchorMin = cell->anchorMax = {0, 1};
    cell->pivot = {0.5f, 0.5f};
    cell->anchoredPosition = position;
}

// A vertical scroll view of `lines` lines of `cell`; returns its content.
Node* MakeScroll(const char* name, Node* panel, int lines, Vec2 cell) {
    Node* view = V::Place(name, panel, {0, kPlaneY}, kPlane);
    view->AddComponent<Graphic>()->SetColor({1, 1, 1, 0});
    view->AddComponent<RectMask2D>();
    Node* content = Node::Create("Content", view);
    content->anchorMin = content->anchorMax = content->pivot = {0, 1};
    // One gap above the first line and one below each line. Three lines of backgrounds need 28 + 3
    // * 468 = 1432, which is 252 more than the plane shows; a shorter list still fills the plane's
    // height.
    content->sizeDelta = {kPlane.x, std::max(kPlane.y, kGap + lines * (cell.y + kGap))};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetVertical(true);
    return content;
}

Node* MakeThemeCell(Node* parent) {
    Node* cell = V::Place("ThemeItem", parent, {}, kThemeCell);
    V::Picture(cell, "white_rounded", kCell, kCell, /*raycast=*/true);
    auto* item = cell->AddComponent<ThemeChildItem>();
    item->LevelButton = cell->AddComponent<Button>();
    item->LevelIcon = V::Icon("LevelIcon", cell, std::shared_ptr<const Sprite>{}, kThemeCell - Vec2{40, 40},
                              {}, Color::Rgba8(0xE3, 0xCF, 0xB4));
    // Replaced by the set's preview in Init; keep the preview's proportions.
    if (Image* icon = item->LevelIcon.Get()) icon->SetColor(ViewBuilder::kWhite);
    // The mark's centre lies 60 in from the right and bottom edges, at (145, -145) from the cell's
    // middle. Init decides whether it shows.
    item->LevelSelect =
        V::Icon("LevelSelect", cell, "check", {110, 110}, {kThemeCell.x / 2 - 60, -kThemeCell.y / 2 + 60},
                Color::Rgba8(0x5C, 0xC4, 0x6A));
    return cell;
}

// Fills the panel's references before Start reads them. Only the first tile-set cell is made here;
// the others come from BuildThemeItems through ThemeItemBuilder.
Node* Build(Node* parent, const std::shared_ptr<Font>& font) {
    MenuFrame frame = MenuFrame::Build("ThemePanel", parent, font, kPanelSize, LocalizationKeys::Themes);
    auto* panel = frame.root->AddComponent<ThemePanel>();
    panel->SetContent(frame.panel);
    panel->ShowType = PanelShowType::Largen;
    panel->EscapeType = WindowEscapeType::Close;
    Node* p = frame.panel;
    panel->BackBtn = frame.close->GetComponent<Button>();

    panel->SelectSprite = V::FindSprite("button_orange");
    panel->NoSelectSprite = V::FindSprite("button_grey");
    // Makes one tab button and hands its caption and image back through the reference parameters.
    // Both tabs begin grey; RefreshThemeState gives them their selected or unselected look.
    const auto tab = [&](const char* name, float x, const char* key, ComponentRef<Text>& text,
                         ComponentRef<Image>& image) {
        Node* button = MenuFrame::CaptionButton(name, p, font, {x, kTabY}, kTabSize, "button_grey", key, 52);
        text = button->Find("Caption")->GetComponent<Text>();
        image = button->GetComponent<Image>();
        return button->GetComponent<Button>();
    };
    // Centres at -212 and 212 leave 24 between two tabs 400 wide.
    panel->SkinsBtn = tab("SkinsBtn", -kTabSize.x / 2 - 12, LocalizationKeys::BackgroundsTab,
                          panel->SkinsText, panel->SkinsImage);
    panel->ThemeBtn =
        tab("ThemeBtn", kTabSize.x / 2 + 12, LocalizationKeys::TilesTab, panel->ThemeText, panel->ThemeImage);

    // Division rounded up, so a part-filled last line counts: 8 cells in 3 columns give (8 + 2) /
    // 3 = 3 lines.
    const int skinLines = (ThemePanel::kBackgroundCells + kSkinColumns - 1) / kSkinColumns;
    Node* skins = MakeScroll("SkinScroll", p, skinLines, kSkinCell);
    // MakeScroll returns the content; its parent is the view, which is what the tabs switch on and
    // off.
    panel->SkinScroll = skins->Parent();
    const ComponentRef<ThemePanel> self = panel;
    for (int n = 0; n < ThemePanel::kBackgroundCells; ++n) {
        Node* cell = V::Place("Background" + std::to_string(n), skins, {}, kSkinCell);
        HangAt(cell, GridPosition(n, kSkinColumns, kSkinCell));
        V::Picture(cell, "white_rounded", kCell, kCell, /*raycast=*/true);
        V::Icon("Picture", cell, DataManager::GetPicture(DataManager::BackgroundKey(n), kThumbPixels),
                kSkinCell - Vec2{24, 24}, {}, Color::Rgba8(0x3B, 0x22, 0x45));
        // n is captured by value, so each button keeps its own index, and the panel is looked up
        // again at each click.
        cell->AddComponent<Button>()->onClick.AddListener([self, n] {
            if (ThemePanel* owner = self.Get()) owner->SelectBackGroundTheme(n);
        });
        // A cell's place in this list must equal its background index, because the stored choice
        // is used directly as a subscript.
        panel->BackgroundThememItemList.emplace_back(cell);
    }
    // The template puts the frame on the first cell; a stored background without a cell leaves it there.
    Node* frameNode =
        V::Place("SelectFrame", panel->BackgroundThememItemList[0].Get(), {}, kSkinCell + Vec2{20, 20});
    panel->SelectFrame = V::Picture(frameNode, "select_frame", kFrame);

    const int themeLines = (DataManager::kThemeCount + kThemeColumns - 1) / kThemeColumns;
    Node* themes = MakeScroll("ThemeScroll", p, themeLines, kThemeCell);
    panel->ThemeScroll = themes->Parent();
    panel->ThemeParent = themes;
    Node* first = MakeThemeCell(themes);
    HangAt(first, GridPosition(0, kThemeColumns, kThemeCell));
    panel->ThemeItemObj = first->GetComponent<ThemeChildItem>();
    panel->ThemeItemBuilder = MakeThemeCell;
    // The themes view starts hidden, matching the tab that Start opens.
    panel->ThemeScroll.Get()->SetActive(false);
    return frame.root;
}

} // namespace

// Uses the same keys and pixel sizes as Build and ThemeChildItem::Init; change a size in one place
// only and the prefetched pictures no longer match the ones requested. Does nothing without a
// DataManager.
void ThemePanel::PrefetchPictures() {
    DataManager* catalogue = DataManager::Instance();
    if (!catalogue) return;
    std::vector<std::string> previews, thumbnails;
    for (int theme = 0; theme < DataManager::kThemeCount; ++theme)
        previews.push_back(ThemeChildItem::PreviewKey(theme));
    for (int n = 0; n < kBackgroundCells; ++n)
        thumbnails.push_back(DataManager::BackgroundKey(n));
    catalogue->Prefetch(previews, ThemeChildItem::kPreviewPixels);
    catalogue->Prefetch(thumbnails, kThumbPixels);
}

void ThemePanel::Register(Templates& templates, std::shared_ptr<Font> font) {
    // The builder holds its own share of the font, which keeps it alive as long as the
    // registration does.
    templates.Register(UIPath::ThemePanel, [font](Node* parent) { return Build(parent, font); });
}

void ThemePanel::Start() {
    if (Button* b = BackBtn.Get())
        b->onClick.AddListener([this] {
            AudioModule::Instance().PlayClick();
            UIManager::Instance().CloseUI(this);
            kLog.Debug("OnBackBtnClick");
        });
    if (Button* b = SkinsBtn.Get())
        b->onClick.AddListener([this] {
            AudioModule::Instance().PlayClick();
            RefreshThemeState(false);
        });
    if (Button* b = ThemeBtn.Get())
        b->onClick.AddListener([this] {
            AudioModule::Instance().PlayClick();
            RefreshThemeState(true);
        });
    StartCoroutine(BuildThemeItems());
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::ShowThemePanel);
    RefreshThemeState(false);
}

// Spreads the cells, and the picture each Init asks for, over one frame apiece. Index 0 reuses the
// cell from Build. The parent is looked up again on each pass, since frames go by in between;
// without it or the builder, that index gets no cell.
Routine ThemePanel::BuildThemeItems() {
    const int count = DataManager::kThemeCount;
    for (int i = 0; i < count; ++i) {
        ThemeChildItem* item = nullptr;
        if (i == 0) {
            item = ThemeItemObj.Get();
        } else if (Node* parent = ThemeParent.Get(); parent && ThemeItemBuilder) {
            Node* cell = ThemeItemBuilder(parent);
            HangAt(cell, GridPosition(i, kThemeColumns, kThemeCell));
            cell->SetName("ThemeItem" + std::to_string(i));
            item = cell->GetComponent<ThemeChildItem>();
        }
        if (item) item->Init(i);
        co_await WaitForEndOfFrame();
    }
}

// State is true for the tile sets and false for the backgrounds. Views, button sprites and caption
// colours are all set from it, so calling it again with the same value is harmless.
void ThemePanel::RefreshThemeState(bool State) {
    const auto activate = [](const NodeRef& node, bool on) {
        if (Node* n = node.Get(); n && n->ActiveSelf() != on) n->SetActive(on);
    };
    activate(SkinScroll, !State);
    activate(ThemeScroll, State);
    const auto look = [this](const ComponentRef<Image>& image, const ComponentRef<Text>& text,
                             bool selected) {
        if (Image* i = image.Get()) i->SetSprite(selected ? SelectSprite : NoSelectSprite);
        if (Text* t = text.Get()) t->SetColor(selected ? SelectColor : NoSelectColor);
    };
    look(SkinsImage, SkinsText, !State);
    look(ThemeImage, ThemeText, State);
    // The selection frame belongs to the backgrounds tab alone.
    if (State) return;
    const int current = PlayerDataModule::Instance().BackgroundTheme();
    // MoveFrameTo does no range check of its own; a stored index with no cell leaves the frame
    // where it is.
    if (current >= 0 && current < static_cast<int>(BackgroundThememItemList.size())) MoveFrameTo(current);
}

void ThemePanel::SelectBackGroundTheme(int BackgroundIndex) {
    AudioModule::Instance().PlayClick();
    // Checked before anything is stored, so a bad index changes neither the player's data nor the
    // frame.
    if (BackgroundIndex < 0 || BackgroundIndex >= static_cast<int>(BackgroundThememItemList.size())) return;
    PlayerDataModule::Instance().SetBackgroundTheme(BackgroundIndex);
    MoveFrameTo(BackgroundIndex);
    AnalyticsManager::Instance().SendEvent(AnalyticsEvents::SelectSkinButtonClick,
                                           std::to_string(BackgroundIndex));
}

// Moves the one shared frame by making it a child of the chosen cell, so it scrolls along with it.
// The index must already be within the list.
void ThemePanel::MoveFrameTo(int index) {
    Image* frame = SelectFrame.Get();
    Node* cell = BackgroundThememItemList[static_cast<std::size_t>(index)].Get();
    if (!frame || !cell) return;
    frame->GetNode()->SetParent(cell);
    // Set after the new parent, so that the offset counts from the new cell; the frame is 20
    // larger than the cell each way and so stands out 10 on each side.
    frame->GetNode()->anchoredPosition = {0, 0};
}

} // namespace pv
