/*
 * Fills a panel with four scroll lists, a tab for each and a button that moves the one on show.
 * BuildDemoLists makes the panel, tabs and button at once; the lists wait for DemoListTabs::Start.
 * Each list gets one function that makes a cell and another that fills it for an index, finding
 * its parts by child name, so the names in the two must agree. Cells are reused for other indexes,
 * so a fill has to set whatever an earlier index may have changed.
 */
#include "app/DemoLists.h"

#include "core/CardLabel.h"
#include "economy/DataManager.h"
#include "engine/render/Font.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "ui/CircularScrollRect.h"
#include "ui/ExpandCircularScrollRect.h"
#include "ui/LoopScrollRect.h"
#include "ui/PageViewCircularScrollRect.h"
#include "ui/ViewBuilder.h"

#include <fmt/format.h>

#include <array>
#include <string>
#include <vector>

namespace pv {
namespace {

// Four level cells and the three gaps between them take up the plane's width exactly: 4 * 216 + 3
// * 20 = 924.
constexpr Vec2 kPanel{1000, 800};
constexpr Vec2 kPlane{924, 720};
constexpr int kLevels = 600, kCurrentLevel = 120, kRows = 400, kTipRows = 300, kPages = 300;
// Cells and gaps of even sizes keep every line on whole pixels at half size.
constexpr float kLevelCell = 216, kLevelGap = 20;
constexpr float kRowHeight = 110, kRowGap = 12;
// The tip's own place and the room the list leaves for it both come from these two, so they stay
// in step.
constexpr float kTipHeight = 190, kTipGap = 10;
constexpr int kValues = 16; // tile values the rows cycle through

constexpr Color kWhite = ViewBuilder::kWhite;
constexpr Color kInk = Color::Rgba8(0x5A, 0x2D, 0x5C);

std::shared_ptr<const Sprite> Tile(int theme, int value) {
    DataManager* catalogue = DataManager::Instance();
    return catalogue ? catalogue->CardIcon(theme, value) : nullptr;
}

// A missing image or sprite changes nothing, so callers pass on the result of a lookup without
// testing it.
void SetPicture(Image* image, const std::shared_ptr<const Sprite>& sprite) {
    if (image && sprite) image->SetSprite(sprite);
}

Text* Find(Node* cell, const char* path) {
    Node* node = cell->Find(path);
    return node ? node->GetComponent<Text>() : nullptr;
}

Image* FindImage(Node* cell, const char* path) {
    Node* node = cell->Find(path);
    return node ? node->GetComponent<Image>() : nullptr;
}

// The visible plane of a list: touchable all over, clipping its cells, with its scroll view and an
// empty content hanging from its top-left corner.
ScrollRect* MakePlane(const char* name, Node* panel, bool vertical) {
    Node* view = ViewBuilder::Place(name, panel, {0, -12}, kPlane);
    view->AddComponent<Graphic>()->SetColor({1, 1, 1, 0});
    view->AddComponent<RectMask2D>();
    Node* content = Node::Create("Content", view);
    content->anchorMin = content->anchorMax = content->pivot = {0, 1};
    content->sizeDelta = kPlane;
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(content);
    scroll->SetHorizontal(!vertical);
    scroll->SetVertical(vertical);
    return scroll;
}

// --- the level grid: the level browser's cells ---------------------------------------------------

Node* MakeLevelCell(Node* parent, const std::shared_ptr<Font>& font) {
    Node* cell = ViewBuilder::Place("Level", parent, {}, {kLevelCell, kLevelCell});
    ViewBuilder::Picture(cell, "button_green", Color::Rgba8(0x5C, 0xC4, 0x6A), kWhite, true);
    Text* number = ViewBuilder::Label("Number", cell, font, 68, "", kWhite);
    number->GetNode()->anchoredPosition = {0, 26};
    for (int k = 0; k < 3; ++k)
        ViewBuilder::Icon(fmt::format("Star{}", k), cell, "star_empty", {58, 58},
                          {static_cast<float>(k - 1) * 60, -58});
    // The lock sits almost exactly where the middle star is; once FillLevel has run, either the
    // stars or the lock are active, not both.
    ViewBuilder::Icon("Lock", cell, "lock", {70, 70}, {0, -54});
    return cell;
}

// Looked up once when the grid is built and copied into its fill callback, so filling a cell while
// scrolling needs no lookup of these by name.
struct LevelSprites {
    std::shared_ptr<const Sprite> open, locked, star, noStar;
};

// The cell may have shown another level before, so picture, stars and lock are set for both
// outcomes. Index 120 is still playable; 121 is the first locked one.
void FillLevel(Node* cell, int index, const LevelSprites& sprites) {
    const bool playable = index <= kCurrentLevel;
    SetPicture(cell->GetComponent<Image>(), playable ? sprites.open : sprites.locked);
    if (Text* number = Find(cell, "Number")) number->SetText(std::to_string(index + 1));
    // Levels already played show the stars they earned; the current one shows none yet.
    const int stars = index < kCurrentLevel ? (index * 7 + 3) % 4 : 0;
    // For index 5 the count above is (5 * 7 + 3) % 4 = 2: stars 0 and 1 are filled and star 2 is
    // empty.
    for (int k = 0; k < 3; ++k) {
        Node* star = cell->Find(fmt::format("Star{}", k));
        if (!star) continue;
        star->SetActive(playable);
        SetPicture(star->GetComponent<Image>(), k < stars ? sprites.star : sprites.noStar);
    }
    if (Node* lock = cell->Find("Lock")) lock->SetActive(!playable);
}

CircularScrollRect* BuildLevelGrid(Node* panel, const std::shared_ptr<Font>& font) {
    ScrollRect* scroll = MakePlane("LevelGrid", panel, true);
    auto* grid = scroll->GetNode()->AddComponent<CircularScrollRect>();
    grid->m_Row = 4;
    grid->m_Spacing = kLevelGap;
    grid->Top = 10;
    grid->Bottom = 10;
    grid->SetCellTemplate([font](Node* parent) { return MakeLevelCell(parent, font); });
    const LevelSprites sprites{ViewBuilder::FindSprite("button_green"),
                               ViewBuilder::FindSprite("button_grey"), ViewBuilder::FindSprite("star_filled"),
                               ViewBuilder::FindSprite("star_empty")};
    grid->Init([sprites](Node* cell, int index) { FillLevel(cell, index, sprites); });
    grid->ShowList(kLevels, kCurrentLevel);
    return grid;
}

// --- the loop list: rows that draw themselves ----------------------------------------------------

class DemoRow : public LoopScrollRectItem {
public:
    // The value runs from 1 to 16 and the theme moves on after each full run: Idx 17 is captioned
    // "Row 18", with value 2 and theme 17 / 16 = 1, wrapped at kThemeCount.
    void RefreshItem(int Idx) override {
        const int value = Idx % kValues + 1;
        if (Text* label = Find(GetNode(), "Label"))
            label->SetText(fmt::format("Row {}  <color=#A65FB8>第{}行</color>", Idx + 1, Idx + 1));
        if (Text* tile = Find(GetNode(), "Value")) tile->SetText(CardLabel(value));
        SetPicture(FindImage(GetNode(), "Icon"), Tile(Idx / kValues % DataManager::kThemeCount, value));
        if (auto* back = GetNode()->GetComponent<Image>())
            back->SetColor(Idx % 2 == 0 ? Color::Rgba8(0xFF, 0xF8, 0xF0) : Color::Rgba8(0xF6, 0xE6, 0xF0));
    }
};

// Shared by the loop list and the tip list. DemoRow::RefreshItem and FillTipRow find Icon, Label
// and Value by these names; the tile given here only holds the place until they run.
Node* MakeRow(Node* parent, const std::shared_ptr<Font>& font, const char* name) {
    Node* row = ViewBuilder::Place(name, parent, {}, {880, kRowHeight});
    ViewBuilder::Picture(row, "white_rounded", Color::Rgba8(0xFF, 0xF8, 0xF0), kWhite, true);
    ViewBuilder::Icon("Icon", row, Tile(0, 1), {92, 92}, {-370, 0});
    Text* label = ViewBuilder::Label("Label", row, font, 40, "", kInk);
    label->SetAlignment(TextAnchor::MiddleLeft);
    // Taken off the row's size: 880 - 200 leaves 680, centred 60 to the right, so the text begins
    // at -280 and clears the icon, whose right edge is at -324.
    label->GetNode()->sizeDelta = {-200, 0};
    label->GetNode()->anchoredPosition = {60, 0};
    Text* value = ViewBuilder::Label("Value", row, font, 40, "", Color::Rgba8(0xA6, 0x5F, 0xB8));
    value->SetAlignment(TextAnchor::MiddleRight);
    value->GetNode()->sizeDelta = {-60, 0};
    return row;
}

LoopScrollRect* BuildLoopList(Node* panel, const std::shared_ptr<Font>& font) {
    ScrollRect* scroll = MakePlane("LoopList", panel, true);
    Node* content = scroll->Content();
    content->anchorMin = content->anchorMax = content->pivot = {0.5f, 1};
    auto* list = scroll->GetNode()->AddComponent<LoopScrollRect>();
    list->ScrollRect = scroll;
    list->Spacing = kRowGap;
    list->Top = 12;
    list->Bottom = 12;
    list->CurShowPlace = ShowPlaceType::Center;
    list->ItemBuilder = [font](Node* parent) {
        Node* row = MakeRow(parent, font, "Row");
        row->AddComponent<DemoRow>();
        return row;
    };
    // The pattern cell comes from the same builder, so the builder has to be set first.
    // RefreshScrollView follows once spacing, margins and cell are in place.
    list->ItemCell = list->ItemBuilder(content)->GetComponent<DemoRow>();
    list->RefreshScrollView(0, kRows);
    return list;
}

// --- the expanding list: a tip opens under a tapped row ------------------------------------------

class DemoTipRow : public Component {
public:
    // What the row stands for now, written by FillTipRow at each fill. The button reads it at the
    // moment of a press, since a reused row may have a new index; -1 means not filled yet.
    int index = -1;
    bool open = false;
};

Node* MakeTipRow(Node* parent, const std::shared_ptr<Font>& font, ComponentRef<ExpandCircularScrollRect> list,
                 const std::function<void()>& click) {
    Node* row = MakeRow(parent, font, "TipRow");
    auto* state = row->AddComponent<DemoTipRow>();
    // A press only asks the list for the opposite state; `open` itself changes in FillTipRow. The
    // reference to the list can come back empty, so it is tested first.
    row->AddComponent<Button>()->onClick.AddListener([list, state, click] {
        click();
        if (ExpandCircularScrollRect* owner = list.Get()) owner->OnClickCell(state->index, !state->open);
    });
    // The tip hangs under the row, in the room the rows after it make.
    Node* tip = ViewBuilder::Place("Tip", row, {0, -kTipGap}, {840, kTipHeight});
    // Anchored to the row's bottom edge, with the pivot on the tip's top edge: the offset of -10
    // leaves the gap, and scaling in Y unfolds the tip downwards from the row instead of from its
    // middle.
    tip->anchorMin = tip->anchorMax = {0.5f, 0};
    tip->pivot = {0.5f, 1};
    ViewBuilder::Picture(tip, "panel", Color::Rgba8(0xFF, 0xF8, 0xF0));
    // Two equal tiles and their result. The signs go halfway between them: plus at (-190 - 20) / 2
    // = -105, equals at (-20 + 190) / 2 = 85.
    const std::array<float, 3> xs{-190, -20, 190};
    for (std::size_t k = 0; k < xs.size(); ++k)
        ViewBuilder::Icon(fmt::format("Tile{}", k), tip, Tile(0, 1), {84, 84}, {xs[k], 36});
    Text* plus = ViewBuilder::Label("Plus", tip, font, 52, "+", kInk);
    plus->GetNode()->sizeDelta = {-760, -110};
    plus->GetNode()->anchoredPosition = {-105, 36};
    Text* equals = ViewBuilder::Label("Equals", tip, font, 52, "=", kInk);
    equals->GetNode()->sizeDelta = {-760, -110};
    equals->GetNode()->anchoredPosition = {85, 36};
    Text* says = ViewBuilder::Label("Says", tip, font, 32, "", kInk);
    says->GetNode()->sizeDelta = {-40, -120};
    says->GetNode()->anchoredPosition = {0, -52};
    tip->SetActive(false);
    return row;
}

// Serves both a row that opens or closes and a reused cell that gets a new index; `animate` says
// whether the change is to be seen. Index 20 gives value 20 % 16 + 1 = 5.
void FillTipRow(Node* cell, int index, bool isOpen, bool animate) {
    const int value = index % kValues + 1;
    const int theme = index / kValues % DataManager::kThemeCount;
    if (Text* label = Find(cell, "Label"))
        label->SetText(
            fmt::format("Tile {}  <color=#A65FB8>方块{}</color>", CardLabel(value), CardLabel(value)));
    if (Text* tile = Find(cell, "Value")) tile->SetText(isOpen ? "▲" : "▼");
    SetPicture(FindImage(cell, "Icon"), Tile(theme, value));
    auto* state = cell->GetComponent<DemoTipRow>();
    if (state) {
        state->index = index;
        state->open = isOpen;
    }
    Node* tip = cell->Find("Tip");
    if (!tip) return;
    // Stops a fold or unfold still running from the cell's last state. A fold left alone would go
    // on shrinking the tip and then hide it, although the cell may be open again by now.
    Tweens::Kill(tip);
    if (!isOpen) {
        // A closing row folds its tip away while the rows below slide back up; a recycled one just
        // loses it.
        if (animate && tip->ActiveSelf()) {
            // The cell may be gone when the fold ends 0.2 s later, so the callback holds a
            // reference it can test, not a bare pointer.
            NodeRef folding = tip;
            Tweens::ScaleY(tip, 0, 0.2f)->OnComplete([folding] {
                if (Node* t = folding.Get()) t->SetActive(false);
            });
        } else {
            tip->SetActive(false);
        }
        return;
    }
    for (int k = 0; k < 3; ++k)
        SetPicture(FindImage(tip, fmt::format("Tile{}", k).c_str()), Tile(theme, k < 2 ? value : value + 1));
    if (Text* says = Find(tip, "Says"))
        says->SetText(fmt::format("Two {} tiles merge into one {}  两个{}合成一个{}", CardLabel(value),
                                  CardLabel(value + 1), CardLabel(value), CardLabel(value + 1)));
    tip->SetActive(true);
    // Without animation the scale must be put back to 1, because a fold may have left it at or
    // near 0.
    tip->localScale = {1, animate ? 0.0f : 1.0f, 1};
    if (animate) Tweens::ScaleY(tip, 1, 0.3f);
}

ExpandCircularScrollRect* BuildTipList(Node* panel, const std::shared_ptr<Font>& font,
                                       const std::function<void()>& click) {
    ScrollRect* scroll = MakePlane("TipList", panel, true);
    auto* list = scroll->GetNode()->AddComponent<ExpandCircularScrollRect>();
    list->m_Spacing = kRowGap;
    list->m_ExpandTipsHeight = kTipHeight;
    list->m_TipsSpacing = kTipGap;
    list->Top = 0;
    list->Bottom = 12;
    const ComponentRef<ExpandCircularScrollRect> self = list;
    list->SetCellTemplate(
        [font, self, click](Node* parent) { return MakeTipRow(parent, font, self, click); });
    list->Init([](Node* cell, int index, bool, bool isOpen, bool animate) {
        FillTipRow(cell, index, isOpen, animate);
    });
    // The first row opens to show what a tip looks like; the second never opens.
    list->ShowList(kTipRows, 0, true, 1);
    return list;
}

// --- the pages: one background a page -------------------------------------------------------------

Node* MakePage(Node* parent, const std::shared_ptr<Font>& font) {
    Node* page = ViewBuilder::Place("Page", parent, {}, kPlane);
    // A portrait background as wide as the page, its top and bottom cut off by the list's clipping.
    Node* back = ViewBuilder::Place("Back", page, {}, {kPlane.x, kPlane.x * 1920 / 1080});
    back->AddComponent<Image>()->SetRaycastTarget(false);
    Node* card = ViewBuilder::Place("Card", page, {0, -10}, {560, 470});
    ViewBuilder::Picture(card, "panel", Color::Rgba8(0xFF, 0xF8, 0xF0));
    ViewBuilder::Icon("Tile", card, Tile(0, 1), {250, 250}, {0, 60});
    Text* label = ViewBuilder::Label("Label", card, font, 40, "", kInk);
    label->GetNode()->sizeDelta = {-40, -360};
    label->GetNode()->anchoredPosition = {0, -150};
    return page;
}

// Background, theme and tile value each cycle at their own length: index 9 shows background 9 % 8
// = 1 and value 10, captioned "Page 10 / 300".
void FillPage(Node* cell, int index) {
    DataManager* catalogue = DataManager::Instance();
    if (catalogue) SetPicture(FindImage(cell, "Back"), catalogue->GetBackgroundSprite(index % 8));
    SetPicture(FindImage(cell, "Card/Tile"), Tile(index % DataManager::kThemeCount, index % kValues + 1));
    if (Text* label = Find(cell, "Card/Label"))
        label->SetText(
            fmt::format("Page {} / {}  <color=#A65FB8>第{}页</color>", index + 1, kPages, index + 1));
}

PageViewCircularScrollRect* BuildPages(Node* panel, const std::shared_ptr<Font>& font) {
    ScrollRect* scroll = MakePlane("Pages", panel, false);
    auto* pages = scroll->GetNode()->AddComponent<PageViewCircularScrollRect>();
    pages->m_Direction = e_Direction::Horizontal;
    pages->SetCellTemplate([font](Node* parent) { return MakePage(parent, font); });
    pages->Init(FillPage);
    pages->ShowList(kPages, 0);
    return pages;
}

// --- the tabs --------------------------------------------------------------------------------------

class DemoListTabs : public Component {
public:
    // Keeps the tab on show and the direction each list moves next. BuildDemoLists fills `tabs`
    // and `actionLabel` after making it; the label has to be there before the first Select, since
    // ShowAction writes to it untested.
    DemoListTabs(std::shared_ptr<Font> font, std::function<void()> click)
        : m_font(std::move(font)), m_click(std::move(click)) {}

    std::vector<Image*> tabs;
    Text* actionLabel = nullptr;

    // The lists are made on the first frame, once the catalogue has its tile pictures to hand out.
    void Start() override {
        Node* panel = GetNode();
        grid = BuildLevelGrid(panel, m_font);
        loop = BuildLoopList(panel, m_font);
        tips = BuildTipList(panel, m_font, m_click);
        pages = BuildPages(panel, m_font);
        // The order must match the captions in BuildDemoLists, the cases in Act and the tables in
        // ShowAction, because one number picks from all of them.
        views = {grid->GetNode(), loop->GetNode(), tips->GetNode(), pages->GetNode()};
        Select(m_shown);
    }

    void Press(std::size_t tab) {
        m_click();
        Select(tab);
    }

    // Works before Start too: `views` is then empty, so only the tab pictures and the action
    // caption change.
    void Select(std::size_t shown) {
        m_shown = shown;
        for (std::size_t i = 0; i < tabs.size(); ++i)
            SetPicture(tabs[i], ViewBuilder::FindSprite(i == shown ? "button_orange" : "button_blue"));
        for (std::size_t i = 0; i < views.size(); ++i)
            views[i]->SetActive(i == shown);
        ShowAction();
    }

    // Glides the list on show to the far item and back, or turns the page.
    void Act() {
        m_click();
        if (views.empty()) return;
        // Each tab keeps its own flag, so a list still goes back the right way after a visit to
        // another tab. The flag flips first; the move and the caption both follow its new value.
        m_far[m_shown] = !m_far[m_shown];
        const bool far = m_far[m_shown];
        switch (m_shown) {
        case 0:
            grid->TweenMoveToPos(far ? 536 : kCurrentLevel, 1);
            break;
        case 1:
            loop->MoveToItemByIndex(far ? 249 : 0, 0.6f);
            break;
        case 2:
            tips->TweenMoveToPos(far ? 149 : 0, 1);
            break;
        default:
            pages->SetToPageIndex((pages->NowIndex() + 1) % kPages);
            break;
        }
        ShowAction();
    }

private:
    // The caption names where the next press will go. These numbers count from 1 and must stay one
    // above the indexes in Act: the grid reads "Go to 537" before it moves to index 536, then "Go
    // to 121".
    void ShowAction() {
        static const std::array<int, 3> kFar{537, 250, 150};
        static const std::array<int, 3> kNear{kCurrentLevel + 1, 1, 1};
        if (m_shown >= kFar.size()) {
            actionLabel->SetText("Next page\n下一页");
            return;
        }
        const int to = m_far[m_shown] ? kNear[m_shown] : kFar[m_shown];
        actionLabel->SetText(fmt::format("Go to {}\n前往 {}", to, to));
    }

    std::shared_ptr<Font> m_font;
    std::function<void()> m_click;
    std::vector<Node*> views;
    CircularScrollRect* grid = nullptr;
    LoopScrollRect* loop = nullptr;
    ExpandCircularScrollRect* tips = nullptr;
    PageViewCircularScrollRect* pages = nullptr;
    std::size_t m_shown = 0;
    std::array<bool, 4> m_far{};
};

} // namespace

void BuildDemoLists(Node* parent, const std::shared_ptr<Font>& font, Vec2 centre,
                    std::function<void()> click) {
    // Calling an empty std::function throws, so a missing `click` becomes one that does nothing
    // and the presses need no test.
    if (!click) click = [] {};
    Node* panel = ViewBuilder::Place("Lists", parent, centre, kPanel);
    ViewBuilder::Picture(panel, "panel", Color::Rgba8(0xFF, 0xF8, 0xF0));
    auto* tabs = panel->AddComponent<DemoListTabs>(font, click);

    const std::array<const char*, 4> captions{"Grid\n网格", "Loop\n循环", "Expand\n展开", "Pages\n翻页"};
    const float top = kPanel.y / 2 + 62;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        Node* tab =
            ViewBuilder::MakeButton(fmt::format("Tab{}", i), panel, {-400 + static_cast<float>(i) * 190, top},
                                    {180, 110}, "button_blue");
        ViewBuilder::Label("Caption", tab, font, 30, captions[i], kWhite);
        tabs->tabs.push_back(tab->GetComponent<Image>());
        // `i` is copied because the loop variable is gone by the time of a press. The bare `tabs`
        // pointer lasts as long as the panel, and the buttons are the panel's children.
        tab->GetComponent<Button>()->onClick.AddListener([tabs, i] { tabs->Press(i); });
    }
    Node* action = ViewBuilder::MakeButton("Action", panel, {375, top}, {250, 100}, "button_plum");
    tabs->actionLabel = ViewBuilder::Label("Caption", action, font, 30, "", kWhite);
    action->GetComponent<Button>()->onClick.AddListener([tabs] { tabs->Act(); });
    // Marks the first tab and writes the action caption at once; the lists themselves come later,
    // in Start.
    tabs->Select(0);
}

} // namespace pv
