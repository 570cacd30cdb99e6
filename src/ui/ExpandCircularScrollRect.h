#pragma once
// A one-column recycling list in which one item at a time can open a tip area below itself; the
// items after it slide down to make room (and back up when it closes) over 0.3 s. The owner's
// callback is told whether the item it fills is the open one, and whether to animate the change.
//
//     auto* list = view->AddComponent<ExpandCircularScrollRect>();
//     list->m_ExpandTipsHeight = 240;
//     list->m_TipsSpacing = 16;
//     list->SetCellTemplate(makeRow);
//     list->Init([](Node* cell, int index, bool needInit, bool isOpen, bool animate) { ... });
//     list->ShowList(300, 0, false, -1);
//     row button: list->OnClickCell(index, !isOpen);
//
// The list scrolls vertically only: Init turns a list made horizontal back to vertical.

#include "engine/tween/Tween.h"
#include "ui/CircularScrollRect.h"

#include <functional>
#include <utility>
#include <vector>

namespace pv {

class ExpandCircularScrollRect : public CircularScrollRect {
public:
    using ExpandCallback =
        std::function<void(Node* cell, int index, bool needInit, bool isOpen, bool showAnimation)>;

    // --- set by the template ---
    // The height of the tip area under an open item, and the gap that goes with it.
    float m_ExpandTipsHeight = 0;
    float m_TipsSpacing = 0;

    // Stores the callback, makes the list a single column and sets it up.
    void Init(ExpandCallback callback);
    using CircularScrollRect::ShowList;
    // Shows the list at item `index`, open when `isOpen` (unless it is the item that may not open).
    void ShowList(int num, int index, bool isOpen, int IndexNotCanOpen);
    // The owner calls it when an item is tapped: opens it, closes it (`isExpand` false on the open
    // item) or moves the opening to it, and slides the items after it.
    void OnClickCell(int Index, bool isExpand);

    bool IsExpand() const { return m_IsExpand; }
    int CurOpenIndex() const { return m_CurOpenIndex; }
    int IndexNotCanOpen() const { return m_IndexNotCanOpen; }

protected:
    void FuncCallback(CellInfo Info, bool IsShowAni, bool needInit) override;
    Vec3 CulCellPosition(int Index) override;
    void CulContentSize(int num) override;
    bool IsOutRange(float pos, int index) override;
    void SetPoolsObj(Node* cell) override;

private:
    // Lays the items out around the item just tapped, sliding the cells that stay in view.
    void ShowExpandCell(int Index);
    void StopSlide(Node* cell);

    bool m_IsExpand = false;
    int m_CurOpenIndex = -1;
    int m_IndexNotCanOpen = -1;
    ExpandCallback m_FunCallback;
    // The slide of each cell that is moving, so a cell sent back to the pool stops where it is
    // instead of being pulled to the place of the item it no longer shows.
    std::vector<std::pair<NodeRef, TweenPtr>> m_slides;
};

} // namespace pv
