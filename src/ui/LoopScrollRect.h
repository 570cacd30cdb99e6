#pragma once
// A simpler recycling list: one column scrolling vertically, cells of one height, each cell a
// LoopScrollRectItem that draws itself for an item index. It owns about a screenful of cells plus
// one, and while the list scrolls it moves at most one cell a frame at each end of the range in
// view, so a fast fling fills in over a few frames. It can jump or glide to an item placed at the
// top of the view or near its middle.
//
//     auto* list = view->AddComponent<LoopScrollRect>();   // view: the plane, with a ScrollRect
//     list->ScrollRect = view->GetComponent<ScrollRect>();
//     list->ItemBuilder = [](Node* parent) { return MakeRow(parent); };   // a node with a RowItem
//     list->ItemCell = list->ItemBuilder(content)->GetComponent<RowItem>();
//     list->CurShowPlace = ShowPlaceType::Center;
//     list->RefreshScrollView(40, 500);                     // 500 rows, row 40 near the middle
//     list->MoveToItemByIndex(250, 0.6f);                   // glide to row 250
//
// Cells hang from the content's top edge, centred across it (anchors and pivot at (0.5, 1)); the
// content itself hangs from the plane's top edge, and its y grows as the list scrolls down.

#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "engine/ui/ScrollRect.h"
#include "ui/LoopScrollRectItem.h"

#include <functional>
#include <vector>

namespace pv {

enum class ShowPlaceType { Top = 0, Center = 1 };

class LoopScrollRect : public Component {
public:
    // --- set by the template ---
    // The cell template; hidden when the list is made, and its first pooled cell.
    ComponentRef<LoopScrollRectItem> ItemCell;
    // Makes a copy of the cell template under `parent` (templates are builders).
    std::function<Node*(Node* parent)> ItemBuilder;
    ComponentRef<pv::ScrollRect> ScrollRect;
    float Spacing = 10;
    ShowPlaceType CurShowPlace = ShowPlaceType::Top;
    float Top = 0;
    float Bottom = 0;

    // Shows `Count` items with item `Index` brought into view. An index outside the list (and so
    // any empty list) is ignored.
    void RefreshScrollView(int Index, int Count);
    // One more cell in the pool.
    void AddItem();
    // The content position that brings `index` into view; (0, 0) for an index outside the list.
    Vec2 GetItemAnchoredPositionByIndex(int index);
    // Jumps (`delay` 0) or glides over `delay` seconds to an item.
    void MoveToItemByIndex(int index, float delay);
    // Jumps to an item and refills the cells in view.
    void RefreshItemByIndex(int index);

    // --- what the list holds now ---
    const std::vector<ComponentRef<LoopScrollRectItem>>& PoolItems() const { return Items; }
    const std::vector<ComponentRef<LoopScrollRectItem>>& VisibleItems() const { return VisualItems; }
    int GetDataCount() const { return DataCount; }
    int GetVisualNums() const { return VisualNums; }
    int GetStartIndex() const { return StartIndex; }
    int GetLastIndex() const { return LastIndex; }
    bool IsSettling() const { return IsMoveToAning; }
    float LineHeight() const { return m_cellHeight + Spacing; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine FirstFrame();
    void HideTemplate();
    Routine Glide(Vec2 from, Vec2 target, float delay);
    // Ends a running glide and gives the scroll view and the per-frame pass back.
    void StopGlide();
    // The cells in view again from scratch, for a content at height `y`.
    void Rebuild(float y);
    LoopScrollRectItem* TakeItem();
    void ReturnItem(const ComponentRef<LoopScrollRectItem>& item);
    void Place(LoopScrollRectItem* item, int index) const;
    Node* Content() const;

    std::vector<ComponentRef<LoopScrollRectItem>> Items;
    std::vector<ComponentRef<LoopScrollRectItem>> VisualItems;
    int DataCount = 0;
    float TotalHeight = 0, TotalWidth = 0;
    float ItemsHeight = 0;
    int VisualNums = 0;
    bool IsData = false;
    int StartIndex = 0;
    int LastIndex = 0;
    bool IsMoveToAning = false;
    RoutineHandle m_MoveAnimation;

    // The template's height, kept for when the template itself has been given up as a surplus cell.
    float m_cellHeight = 0;
    // The glide switched the scroll view off and has not switched it back on yet.
    bool m_scrollLocked = false;
    bool m_started = false;
    bool m_reportedEmpty = false;
};

} // namespace pv
