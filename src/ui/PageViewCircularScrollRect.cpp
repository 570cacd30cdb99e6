#include "ui/PageViewCircularScrollRect.h"

#include "engine/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

// Slower than this at the end of a drag (content units per second), the list stays on its page.
constexpr float kSwipeSpeed = 50;
// Wheel steps closer together than this (real seconds) belong to the page they already turned.
constexpr double kWheelPause = 0.35;

} // namespace

PageViewCircularScrollRect::PageViewCircularScrollRect() {
    ListenPointer({PointerEventType::BeginDrag, PointerEventType::EndDrag, PointerEventType::Scroll});
}

void PageViewCircularScrollRect::ShowList(int num, int index) {
    if (num <= 0) return;
    index = std::clamp(index, 0, num - 1);
    CircularScrollRect::ShowList(num, index);
    m_ListPageValue.assign(static_cast<std::size_t>(num), 0.0f);
    for (int p = 1; p < num; ++p)
        m_ListPageValue[static_cast<std::size_t>(p)] = static_cast<float>(p) / static_cast<float>(num - 1);
    m_NowIndex = index;
    m_IsClearList = true;
    m_TargetPos = m_ListPageValue[static_cast<std::size_t>(index)];
}

void PageViewCircularScrollRect::SetToPageIndex(int index) {
    if (index < 0 || index >= m_MaxCount || m_MaxCount == 0) return;
    m_IsDrag = false;
    m_NowIndex = index;
    m_TargetPos = m_ListPageValue[static_cast<std::size_t>(index)];
    const CellInfo& entry = m_CellInfos[static_cast<std::size_t>(index)];
    if (Holds(entry)) FuncCallback(entry, false, false);
}

float PageViewCircularScrollRect::PagePosition() const {
    ScrollRect* scroll = m_ScrollRect.Get();
    if (!scroll) return 0;
    // A vertical scroll view counts from its bottom; the pages count from the top.
    return m_Direction == e_Direction::Horizontal ? scroll->HorizontalNormalizedPosition()
                                                  : 1 - scroll->VerticalNormalizedPosition();
}

void PageViewCircularScrollRect::SetPagePosition(float value) {
    ScrollRect* scroll = m_ScrollRect.Get();
    if (!scroll) return;
    if (m_Direction == e_Direction::Horizontal)
        scroll->SetHorizontalNormalizedPosition(value);
    else
        scroll->SetVerticalNormalizedPosition(1 - value);
}

void PageViewCircularScrollRect::Update() {
    if (m_IsDrag || m_ListPageValue.empty()) return;
    const float now = PagePosition();
    const float t = std::clamp(Engine::Current().GetClock().DeltaTime() * m_SlideSpeed, 0.0f, 1.0f);
    SetPagePosition(now + (m_TargetPos - now) * t);
}

void PageViewCircularScrollRect::OnBeginDrag(PointerEventData&) {
    m_IsDrag = true;
}

void PageViewCircularScrollRect::OnEndDrag(PointerEventData&) {
    m_IsDrag = false;
    const int pages = static_cast<int>(m_ListPageValue.size());
    if (pages <= 1) return;
    ScrollRect* scroll = m_ScrollRect.Get();
    if (!scroll) return;
    const bool horizontal = m_Direction == e_Direction::Horizontal;
    const float v = horizontal ? scroll->Velocity().x : scroll->Velocity().y;
    if (std::fabs(v) < kSwipeSpeed) return; // the list glides back to its page
    // Content moving left (or up) brings the next page in.
    const bool next = horizontal ? v < 0 : v > 0;
    TurnTo(m_NowIndex + (next ? 1 : -1));
}

void PageViewCircularScrollRect::TurnTo(int page) {
    const int pages = static_cast<int>(m_ListPageValue.size());
    m_NowIndex = std::clamp(page, 0, pages - 1);
    m_TargetPos = m_ListPageValue[static_cast<std::size_t>(m_NowIndex)];
    if (m_NowIndex != m_LastIndex) {
        const CellInfo& entry = m_CellInfos[static_cast<std::size_t>(m_NowIndex)];
        if (Holds(entry)) FuncCallback(entry, false, false);
    }
    m_LastIndex = m_NowIndex;
}

void PageViewCircularScrollRect::OnScroll(PointerEventData& data) {
    if (m_IsDrag || m_ListPageValue.size() <= 1 || !IsActiveAndEnabled()) return;
    const double now = Engine::Current().GetClock().RealTime();
    const bool resting = m_lastWheelTurn < 0 || now - m_lastWheelTurn >= kWheelPause;
    // Whichever way the steps mostly go: towards the user or to the right is the next page.
    const Vec2 steps = data.scrollDelta;
    const float forward = std::fabs(steps.y) >= std::fabs(steps.x) ? -steps.y : steps.x;
    if (forward == 0) return;
    m_lastWheelTurn = now;
    if (resting) TurnTo(m_NowIndex + (forward > 0 ? 1 : -1));
}

} // namespace pv
