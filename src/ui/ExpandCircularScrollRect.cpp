/*
 * Lays out a list with one optional gap under the open item and moves the cells when that gap
 * opens, closes or changes place. Position, content height and range tests all read m_IsExpand and
 * m_CurOpenIndex, so both must be set before anything is laid out. ShowList sets them and leaves
 * the rest to the base class, while OnClickCell decides the state and ShowExpandCell applies it.
 */
#include "ui/ExpandCircularScrollRect.h"

#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

constexpr float kSlideSeconds = 0.3f;

} // namespace

void ExpandCircularScrollRect::Init(ExpandCallback callback) {
    m_FunCallback = std::move(callback);
    m_Row = 1;
    m_Direction = e_Direction::Vertical;
    CircularScrollRect::Init(nullptr);
}

Vec3 ExpandCircularScrollRect::CulCellPosition(int Index) {
    const int row = std::max(1, m_Row);
    const auto line = static_cast<float>(Index / row), col = static_cast<float>(Index % row);
    const float w = m_CellObjectWidth, h = m_CellObjectHeight, s = m_Spacing;
    // Turns the normal gap after the open item into tip plus a margin on both sides. With item 2
    // open, tip 240, m_TipsSpacing 16 and m_Spacing 10, items from 3 on move down 262, so the gap
    // grows from 10 to 272 = 16 + 240 + 16.
    const float extra =
        m_IsExpand && Index >= m_CurOpenIndex + 1 ? m_ExpandTipsHeight + 2 * m_TipsSpacing - m_Spacing : 0;
    return {col * w + col * s, -(Top + line * h + (line + 1) * s + extra), 0};
}

void ExpandCircularScrollRect::CulContentSize(int num) {
    Node* content = m_Content.Get();
    if (!content) return;
    const float lines = std::ceil(static_cast<float>(num) / static_cast<float>(std::max(1, m_Row)));
    float length = Bottom + Top + lines * (m_CellObjectHeight + m_Spacing);
    if (m_IsExpand) length += m_ExpandTipsHeight + m_TipsSpacing;
    m_ContentHeight = std::max(length, PlaneSize().y);
    m_ContentWidth = content->Size().x;
    content->SetSize({m_ContentWidth, m_ContentHeight});
}

bool ExpandCircularScrollRect::IsOutRange(float pos, int index) {
    const float a = m_PassContent.y + pos;
    const float tip = m_ExpandTipsHeight + m_TipsSpacing;
    // The open cell stays in range until its tip has left the top as well. With cell height 100,
    // tip 240 and tip spacing 16, a cell at a = 120 is out when closed, but the open one stays
    // until a passes 356.
    const bool open = m_IsExpand && m_CurOpenIndex != -1 && index == m_CurOpenIndex;
    return a > m_CellObjectHeight + (open ? tip : 0) || a < -m_PassPlane.y - tip;
}

void ExpandCircularScrollRect::FuncCallback(CellInfo Info, bool IsShowAni, bool needInit) {
    Node* cell = Info.obj.Get();
    if (cell && m_FunCallback)
        m_FunCallback(cell, Info.Index, needInit, m_IsExpand && Info.Index == m_CurOpenIndex, IsShowAni);
}

void ExpandCircularScrollRect::ShowList(int num, int index, bool isOpen, int IndexNotCanOpen) {
    if (num <= 0) return;
    m_IndexNotCanOpen = IndexNotCanOpen;
    index = std::clamp(index, 0, num - 1);
    // The item that may not open leaves the previous open state untouched.
    if (index != IndexNotCanOpen) {
        m_IsExpand = isOpen;
        if (isOpen) m_CurOpenIndex = index;
    }
    CircularScrollRect::ShowList(num, index);
    m_IsClearList = true;
}

void ExpandCircularScrollRect::OnClickCell(int Index, bool isExpand) {
    if (Index == m_IndexNotCanOpen) return;
    // m_CurOpenIndex keeps its value when an item closes, so -1 means that no item has been chosen
    // yet.
    if (m_CurOpenIndex == -1)
        m_IsExpand = !m_IsExpand;
    else if (!m_IsExpand)
        m_IsExpand = true;
    else if (Index == m_CurOpenIndex)
        m_IsExpand = isExpand;
    // Tapping another item while one is open keeps the list open and moves the opening there.
    ShowExpandCell(Index);
}

void ExpandCircularScrollRect::StopSlide(Node* cell) {
    // Finished slides of other cells are swept out too, so the list does not grow with every tap.
    m_slides.erase(std::remove_if(m_slides.begin(), m_slides.end(),
                                  [cell](const std::pair<NodeRef, TweenPtr>& slide) {
                                      const bool mine = slide.first.Get() == cell;
                                      if (mine && slide.second) slide.second->Kill();
                                      return mine || !slide.second || !slide.second->IsActive();
                                  }),
                   m_slides.end());
}

void ExpandCircularScrollRect::SetPoolsObj(Node* cell) {
    StopSlide(cell);
    CircularScrollRect::SetPoolsObj(cell);
}

void ExpandCircularScrollRect::ShowExpandCell(int Index) {
    if (Index < 0 || Index >= static_cast<int>(m_CellInfos.size())) return;
    // An item without a cell cannot be opened from here.
    if (!Holds(m_CellInfos[static_cast<std::size_t>(Index)])) return;
    const int previous = m_CurOpenIndex;
    m_CurOpenIndex = Index;
    CulContentSize(m_MaxCount);
    // -1 marks that no visible item has been found; the first one in range sets the minimum and
    // each later one moves the maximum.
    m_MinIndex = -1;
    BeginPass();
    for (CellInfo& entry : m_CellInfos) {
        const int i = entry.Index;
        const Vec3 pos = CulCellPosition(i);
        if (IsOutRange(pos.y, i)) {
            ReturnCell(entry);
            // The gap shifts items out of view too, so their stored position must follow.
            entry.pos = pos;
            continue;
        }
        if (m_MinIndex == -1) m_MinIndex = i;
        m_MaxIndex = i;
        const bool needInit = !Holds(entry);
        if (needInit) {
            if (!PlaceCell(entry, pos)) continue;
        } else {
            Node* cell = entry.obj.Get();
            StopSlide(cell);
            m_slides.emplace_back(cell, Tweens::AnchorPos(cell, {pos.x, pos.y}, kSlideSeconds));
            // The stored position is the destination at once, not the point the slide has reached.
            entry.pos = pos;
        }
        // Both ends of a move are refilled, so the old item can close while the new one opens.
        if (i == previous || i == m_CurOpenIndex)
            FuncCallback(entry, true, needInit);
        else if (needInit)
            // A cell that comes from the pool still shows its last item: it is filled like any other.
            FuncCallback(entry, false, true);
    }
}

} // namespace pv
