#pragma once
// A long list in a scroll view that keeps only the cells in view alive. Items sit on a grid of
// fixed-size cells, `m_Row` to a line, scrolling vertically or horizontally; a cell that leaves the
// view goes back to a pool and is handed out again to the next item that comes in, and the owner's
// callback fills it for its item. The level browser shows its 1000 levels with one.
//
//     Node* view = ...;                                    // the visible plane, with a ScrollRect
//     auto* list = view->AddComponent<CircularScrollRect>();
//     list->m_Row = 4;
//     list->m_Spacing = 20;
//     list->SetCellTemplate([](Node* parent) { return MakeLevelCell(parent); });
//     list->Init([](Node* cell, int index) { cell->GetComponent<LevelCell>()->Refresh(index); });
//     list->ShowList(1000, currentLevel);
//     list->TweenMoveToPos(currentLevel, 1);               // glide back to it over a second
//
// Geometry: positions are anchored positions inside the content, measured from its top-left
// corner with y up, so the cells of a vertical list below the first line have negative y. The
// content and the cells hang from their parent's top-left corner (anchors and pivot at (0, 1)).
//
// The scroll view does the dragging, inertia, elastic ends and wheel; the list listens to its
// position changes and moves cells between the pool and the view. The fill callback must set the
// whole cell: a recycled cell still shows what its previous item left on it.

#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "engine/ui/ScrollRect.h"
#include "ui/CellInfo.h"

#include <functional>
#include <vector>

namespace pv {

class CircularScrollRect : public Component {
public:
    using CellCallback = std::function<void(Node* cell, int index)>;
    // Makes one more cell like the template under `parent`: templates are builders, so a copy of
    // the cell template is a fresh build of it.
    using CellBuilder = std::function<Node*(Node* parent)>;

    CircularScrollRect() = default;

    // --- set by the template ---
    // The gap between neighbouring cells, along and across the scroll axis.
    float m_Spacing = 0;
    // The cell template, a child of the content; hidden once the list is initialised.
    NodeRef m_CellTemplate;
    CellBuilder m_CellBuilder;
    // Cells per line across the scroll axis (columns of a vertical list, rows of a horizontal one).
    int m_Row = 1;
    // Margins before the first line and after the last one, along the scroll axis.
    float Top = 0;
    float Bottom = 0;
    e_Direction m_Direction = e_Direction::Vertical;
    // When set, the next ShowList sends every cell back to the pool before laying out.
    bool m_IsClearList = false;

    // Builds the cell template under the scroll view's content and keeps the builder for copies.
    void SetCellTemplate(CellBuilder build);

    // Stores the fill callback (every call) and sets the list up (the first call only).
    void Init(CellCallback callback);
    // Refills every cell in view, in place.
    virtual void UpdateList();
    // Shows `num` items with the content placed at item `index` (clamped into the list). A count of
    // zero or less changes nothing.
    virtual void ShowList(int num, int index);
    // Glides the content to item `Index` over `delayTime` seconds; no dragging meanwhile.
    void TweenMoveToPos(int Index, float delayTime);
    // Refills one cell in view; `index` counts from 1 (it names item index - 1).
    void UpdateCell(int index);

    // --- what the list holds now ---
    const std::vector<CellInfo>& CellInfos() const { return m_CellInfos; }
    int MaxCount() const { return m_MaxCount; }
    int MinIndex() const { return m_MinIndex; }
    int MaxIndex() const { return m_MaxIndex; }
    std::size_t PoolCount() const { return poolsObj.size(); }
    bool IsMoving() const { return m_MoveAnimation.IsRunning(); }
    ScrollRect* GetScrollRect() const { return m_ScrollRect.Get(); }
    Node* Content() const { return m_Content.Get(); }
    Vec2 CellSize() const { return {m_CellObjectWidth, m_CellObjectHeight}; }

    void OnDisable() override;

protected:
    // Hands the entry's cell to the fill callback. The flags are for the variants.
    virtual void FuncCallback(CellInfo Info, bool IsShowAni, bool needInit);
    virtual Vec3 CulCellPosition(int Index);
    // The content position that brings item `index` into view.
    virtual Vec2 CulContentPosition(int index);
    // Sizes the content for `num` items.
    virtual void CulContentSize(int num);
    virtual void ScrollRectListener(Vec2 value);
    // `pos` is the cell's coordinate along the scroll axis.
    virtual bool IsOutRange(float pos, int index);
    virtual Node* GetPoolsObj();
    virtual void SetPoolsObj(Node* cell);

    // The visibility pass: cells that left the view go to the pool, items that came in get one.
    void UpdateCheck();
    Vec2 PlaneSize() const;
    // The coordinate of a cell position along the scroll axis.
    float AxisOf(Vec3 pos) const { return m_Direction == e_Direction::Vertical ? pos.y : pos.x; }
    // Reads the content's position and the plane's size for the visibility tests that follow.
    void BeginPass();
    // Puts a cell from the pool on the entry at its anchored position `pos`, named after the item;
    // null when no cell could be made.
    Node* PlaceCell(CellInfo& entry, Vec3 pos);
    // Sends the entry's cell (if any) back to the pool.
    void ReturnCell(CellInfo& entry);
    bool Holds(const CellInfo& entry) const;
    // The cell template's look on a fresh copy: hanging from the top-left corner at the cell size.
    void ShapeLikeTemplate(Node* cell) const;

    Node* rectTrans = nullptr;
    float m_PlaneWidth = 0, m_PlaneHeight = 0;
    float m_ContentWidth = 0, m_ContentHeight = 0;
    float m_CellObjectWidth = 0, m_CellObjectHeight = 0;
    NodeRef m_Content;
    bool m_isInited = false;
    std::vector<CellInfo> m_CellInfos;
    bool m_IsInited = false;
    ComponentRef<ScrollRect> m_ScrollRect;
    int m_MaxCount = -1;
    int m_MinIndex = -1, m_MaxIndex = -1;
    CellCallback m_FunCallback;
    RoutineHandle m_MoveAnimation;
    std::vector<NodeRef> poolsObj;

    // The content's anchored position and the plane's size as the current pass reads them.
    Vec2 m_PassContent, m_PassPlane;

private:
    Routine MoveToPos(Vec2 target, float delayTime);
    // Hangs a node from its parent's top-left corner, keeping its size.
    static void CheckAnchor(Node* node);
    // What the layout of the last list depended on; a change lays every item out afresh.
    struct Layout {
        e_Direction direction;
        int row;
        float spacing, top, bottom;
        bool operator==(const Layout&) const = default;
    };

    // Entry i holds a cell. Kept beside the entries so the visibility pass does not have to ask
    // every one of a thousand handles whether it is empty.
    std::vector<char> m_holds;
    // The glide switched the scroll view off and has not switched it back on yet.
    bool m_scrollLocked = false;
    Layout m_lastLayout{};
};

} // namespace pv
