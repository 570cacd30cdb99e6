#pragma once
// A recycling list of whole pages, one item a page: after a swipe it glides to the next or the
// previous page (one at most, however long the swipe), after a slow drag back to the page it was
// on, and it glides to a page chosen in code. Give it cells as large as the plane, no spacing and
// no margins, so that each page fills the view.
//
//     auto* pages = view->AddComponent<PageViewCircularScrollRect>();
//     pages->m_Direction = e_Direction::Horizontal;
//     pages->SetCellTemplate(makePage);
//     pages->Init(fillPage);
//     pages->ShowList(12, 0);
//     pages->SetToPageIndex(3);
//
// Page p is item p in both directions: the first page is at the left of a horizontal list and at
// the top of a vertical one. On the desktop a wheel notch, or one trackpad gesture, turns a page.

#include "ui/CircularScrollRect.h"

#include <vector>

namespace pv {

class PageViewCircularScrollRect : public CircularScrollRect {
public:
    PageViewCircularScrollRect();

    // --- set by the template ---
    // How fast the list glides to its page: the share of the way covered per second.
    float m_SlideSpeed = 5;

    int NowIndex() const { return m_NowIndex; }
    void SetNowIndex(int index) { m_NowIndex = index; }

    // Shows `num` pages, starting at page `index`.
    void ShowList(int num, int index) override;
    // Glides to page `index`; an index outside the list is ignored.
    void SetToPageIndex(int index);

    const std::vector<float>& PageValues() const { return m_ListPageValue; }
    float TargetPos() const { return m_TargetPos; }
    bool IsDragged() const { return m_IsDrag; }

    void OnBeginDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    // On the desktop a wheel notch or a trackpad gesture turns one page.
    void OnScroll(PointerEventData& data) override;
    void Update() override;

private:
    // The scroll view's normalized position along the list's axis, with 0 at the first page.
    float PagePosition() const;
    void SetPagePosition(float value);
    // Moves the target one page on (or back) and redraws the page arriving.
    void TurnTo(int page);

    int m_NowIndex = 0;
    int m_LastIndex = -1;
    bool m_IsDrag = false;
    float m_TargetPos = 0;
    std::vector<float> m_ListPageValue;
    // Real time of the last page a wheel turned: a trackpad sends a stream of small steps per gesture.
    double m_lastWheelTurn = -1;
};

} // namespace pv
