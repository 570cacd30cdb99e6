/*
 * Works out which items of a long grid are in view and moves a small set of cells between them.
 * SetCellTemplate comes before Init, which measures the template, and Init before ShowList, which
 * sizes and places the content and lays out one CellInfo per item. From then on scroll events and
 * the frames of a glide run UpdateCheck, which trades cells between the entries and poolsObj.
 * Visibility tests read the position and size cached by BeginPass, so a pass starts with it.
 * m_holds says which entries own a cell and has to change together with entry.obj.
 */
#include "ui/CircularScrollRect.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pv {
namespace {

constexpr Logger kLog{"CircularScrollRect"};

} // namespace

// Builds one instance at once because Init takes the cell size from it. Without a scroll content
// the instance goes under the list's own node, and an empty builder clears the template.
void CircularScrollRect::SetCellTemplate(CellBuilder build) {
    m_CellBuilder = std::move(build);
    auto* scroll = GetNode()->GetComponent<ScrollRect>();
    Node* parent = scroll && scroll->Content() ? scroll->Content() : GetNode();
    m_CellTemplate = m_CellBuilder ? m_CellBuilder(parent) : nullptr;
}

// The size is read before the anchors move and set again afterwards, so a node stretched by its
// old anchors keeps the size it had.
void CircularScrollRect::CheckAnchor(Node* node) {
    if (node->anchorMin == Vec2{0, 1} && node->anchorMax == Vec2{0, 1}) return;
    const Vec2 size = node->Size();
    node->anchorMin = node->anchorMax = {0, 1};
    node->SetSize(size);
}

// The callback is replaced even on a repeat call. A missing content returns with m_isInited still
// false, so a later Init tries again, while a missing template is only logged and leaves the cell
// size at zero.
void CircularScrollRect::Init(CellCallback callback) {
    m_FunCallback = std::move(callback);
    if (m_isInited) return;
    auto* scroll = GetNode()->GetComponent<ScrollRect>();
    m_ScrollRect = scroll;
    m_Content = scroll ? scroll->Content() : nullptr;
    Node* content = m_Content.Get();
    if (!content) {
        kLog.Error("{} has no scroll view with a content; the list stays empty", GetNode()->Name());
        return;
    }
    if (Node* cell = m_CellTemplate.Get()) {
        cell->SetActive(false);
        cell->pivot = {0, 1};
        const Vec2 size = cell->Size();
        m_CellObjectHeight = size.y;
        m_CellObjectWidth = size.x;
        CheckAnchor(cell);
        cell->SetSize(size);
        cell->anchoredPosition = {};
    } else {
        kLog.Error("{} has no cell template; its items get no cells", GetNode()->Name());
    }
    rectTrans = GetNode();
    const Vec2 plane = rectTrans->Size();
    m_PlaneHeight = plane.y;
    m_PlaneWidth = plane.x;
    const Vec2 contentSize = content->Size();
    m_ContentHeight = contentSize.y;
    m_ContentWidth = contentSize.x;
    content->pivot = {0, 1};
    CheckAnchor(content);
    // Listeners added to this scroll view before Init are dropped here, so other code has to
    // subscribe afterwards.
    scroll->onValueChanged.RemoveAllListeners();
    scroll->onValueChanged.AddListener([this](Vec2 value) { ScrollRectListener(value); });
    m_isInited = true;
}

Vec2 CircularScrollRect::PlaneSize() const {
    return rectTrans ? rectTrans->Size() : Vec2{};
}

void CircularScrollRect::BeginPass() {
    Node* content = m_Content.Get();
    m_PassContent = content ? content->anchoredPosition : Vec2{};
    m_PassPlane = PlaneSize();
}

Vec3 CircularScrollRect::CulCellPosition(int Index) {
    const int row = std::max(1, m_Row);
    const auto line = static_cast<float>(Index / row), col = static_cast<float>(Index % row);
    const float w = m_CellObjectWidth, h = m_CellObjectHeight, s = m_Spacing;
    if (m_Direction == e_Direction::Vertical) return {col * w + col * s, -(Top + line * h + line * s), 0};
    return {Top + line * w + line * s, -(col * h + col * s), 0};
}

// The offset is capped at content size minus plane size, so the content's far edge never passes
// the plane's. Ten 100-wide cells, one to a line with spacing 20, make a 1200-wide content; on an
// 800-wide plane item 5 would need 600 but gets x = -400.
Vec2 CircularScrollRect::CulContentPosition(int index) {
    if (index <= 0) return {};
    const int row = std::max(1, m_Row);
    const Vec2 plane = PlaneSize();
    if (m_Direction == e_Direction::Horizontal) {
        const auto line = static_cast<float>(index / row);
        return {-std::min(line * m_CellObjectWidth + line * m_Spacing, m_ContentWidth - plane.x), 0};
    }
    // The line above the item's own goes to the top edge, so one line of context shows above it.
    const auto line = static_cast<float>((index - 1) / row);
    return {0, std::min(line * m_CellObjectHeight + line * m_Spacing, m_ContentHeight - plane.y)};
}

// A part-filled line counts as a whole one: 10 items at 4 to a line take 3 lines, 360 high for
// 100-high cells with spacing 20, plus the margins. The plane's size is the minimum, which keeps
// the cap in CulContentPosition from going negative.
void CircularScrollRect::CulContentSize(int num) {
    Node* content = m_Content.Get();
    if (!content) return;
    const float lines = std::ceil(static_cast<float>(num) / static_cast<float>(std::max(1, m_Row)));
    const Vec2 plane = PlaneSize();
    const Vec2 now = content->Size();
    if (m_Direction == e_Direction::Vertical) {
        m_ContentHeight = std::max(Bottom + Top + lines * (m_CellObjectHeight + m_Spacing), plane.y);
        m_ContentWidth = now.x;
    } else {
        m_ContentWidth = std::max(Bottom + Top + lines * (m_CellObjectWidth + m_Spacing), plane.x);
        m_ContentHeight = now.y;
    }
    content->SetSize({m_ContentWidth, m_ContentHeight});
}

// Adds the content's offset to get the cell's edge relative to the plane. In a vertical list with
// 100-high cells, a cell at -240 is still in view at content y 340, where the sum is exactly 100,
// and out at 341.
bool CircularScrollRect::IsOutRange(float pos, int /*index*/) {
    if (m_Direction == e_Direction::Vertical) {
        const float at = m_PassContent.y + pos;
        return at > m_CellObjectHeight || at < -m_PassPlane.y;
    }
    const float at = m_PassContent.x + pos;
    return at < -m_CellObjectWidth || at > m_PassPlane.x;
}

bool CircularScrollRect::Holds(const CellInfo& entry) const {
    const auto i = static_cast<std::size_t>(entry.Index);
    return i < m_holds.size() && m_holds[i] && entry.obj;
}

// When no cell can be had the entry keeps a null handle and its flag stays clear, so the next
// UpdateCheck tries again.
Node* CircularScrollRect::PlaceCell(CellInfo& entry, Vec3 pos) {
    Node* cell = GetPoolsObj();
    entry.pos = pos;
    entry.obj = cell;
    if (!cell) return nullptr;
    cell->anchoredPosition = {pos.x, pos.y};
    cell->localZ = pos.z;
    cell->SetName(std::to_string(entry.Index));
    if (const auto i = static_cast<std::size_t>(entry.Index); i < m_holds.size()) m_holds[i] = 1;
    return cell;
}

void CircularScrollRect::ReturnCell(CellInfo& entry) {
    if (Node* cell = entry.obj.Get()) SetPoolsObj(cell);
    entry.obj = NodeRef{};
    if (const auto i = static_cast<std::size_t>(entry.Index); i < m_holds.size()) m_holds[i] = 0;
}

void CircularScrollRect::ShowList(int num, int index) {
    if (num <= 0) return;
    Node* content = m_Content.Get();
    if (!m_isInited || !content) {
        kLog.Error("ShowList({}) before the list was set up; nothing shown", num);
        return;
    }
    m_MinIndex = m_MaxIndex = -1;
    // The order matters: the content size feeds the cap in CulContentPosition, and BeginPass has
    // to read the content after it has moved, or the tests below would judge the old position.
    CulContentSize(num);
    index = std::clamp(index, 0, num - 1);
    content->anchoredPosition = CulContentPosition(index);
    BeginPass();

    // A list laid out for another direction, line length or spacing cannot keep its old places.
    const Layout layout{m_Direction, m_Row, m_Spacing, Top, Bottom};
    const bool relayout = m_IsInited && !(layout == m_lastLayout);
    m_lastLayout = layout;

    std::vector<CellInfo> old = std::move(m_CellInfos);
    int keep = 0;
    if (m_IsInited) {
        // Entries below keep retain their place and cell. m_MaxCount is still the previous count
        // here: going from 50 items to 30 keeps 30 and returns the cells of the rest, going from
        // 50 to 80 keeps 50 and lays out 30 afresh.
        keep = m_IsClearList || relayout ? 0 : std::min(num, m_MaxCount);
        for (std::size_t i = static_cast<std::size_t>(keep); i < old.size(); ++i)
            ReturnCell(old[i]);
        // Kept items that are out of view now give their cells back first, so the items coming in
        // take those instead of new ones.
        for (int i = 0; i < keep; ++i)
            if (CellInfo& kept = old[static_cast<std::size_t>(i)];
                Holds(kept) && IsOutRange(AxisOf(kept.pos), i))
                ReturnCell(kept);
    }
    // Copied after the returns above and before m_holds is reset for the new count, so it marks
    // just the kept items whose cells are still out.
    std::vector<char> held(m_holds);
    m_CellInfos.assign(static_cast<std::size_t>(num), CellInfo{});
    m_holds.assign(static_cast<std::size_t>(num), 0);
    for (int i = 0; i < num; ++i) {
        CellInfo& entry = m_CellInfos[static_cast<std::size_t>(i)];
        if (i >= keep || m_MaxCount == -1) {
            entry.Index = i;
            entry.pos = CulCellPosition(i);
            if (IsOutRange(AxisOf(entry.pos), i)) continue;
            if (m_MinIndex == -1) m_MinIndex = i;
            m_MaxIndex = i;
            if (PlaceCell(entry, entry.pos)) FuncCallback(entry, false, true);
            continue;
        }
        entry = old[static_cast<std::size_t>(i)];
        entry.Index = i;
        const bool hadCell =
            static_cast<std::size_t>(i) < held.size() && held[static_cast<std::size_t>(i)] && entry.obj;
        if (hadCell) m_holds[static_cast<std::size_t>(i)] = 1;
        if (IsOutRange(AxisOf(entry.pos), i)) {
            ReturnCell(entry);
            continue;
        }
        if (m_MinIndex == -1) m_MinIndex = i;
        m_MaxIndex = i;
        // True when the item has to take a cell now. FuncCallback here ignores the flag, so a kept
        // cell is refilled as well.
        const bool needInit = !hadCell;
        Node* cell = needInit ? PlaceCell(entry, entry.pos) : entry.obj.Get();
        if (!cell) continue;
        cell->anchoredPosition = {entry.pos.x, entry.pos.y};
        cell->SetName(std::to_string(i));
        cell->SetActive(true);
        FuncCallback(entry, false, needInit);
    }
    m_MaxCount = num;
    m_IsInited = true;
}

void CircularScrollRect::UpdateCheck() {
    // m_IsInited is set by ShowList, unlike m_isInited, which Init sets. By then m_CellInfos and
    // m_holds have equal lengths, which the unchecked indexing below relies on.
    if (!m_IsInited) return;
    BeginPass();
    // Out-of-view cells go back first, so the items coming in reuse them: the list never holds
    // more cells than the plane shows, however far one frame scrolled.
    for (CellInfo& entry : m_CellInfos)
        if (m_holds[static_cast<std::size_t>(entry.Index)] && IsOutRange(AxisOf(entry.pos), entry.Index))
            ReturnCell(entry);
    for (CellInfo& entry : m_CellInfos) {
        if (IsOutRange(AxisOf(entry.pos), entry.Index) || Holds(entry)) continue;
        Node* cell = GetPoolsObj();
        if (!cell) continue;
        cell->SetLocalPosition(entry.pos);
        cell->SetName(std::to_string(entry.Index));
        entry.obj = cell;
        m_holds[static_cast<std::size_t>(entry.Index)] = 1;
        FuncCallback(entry, false, true);
    }
}

void CircularScrollRect::ScrollRectListener(Vec2 /*value*/) {
    UpdateCheck();
}

void CircularScrollRect::UpdateList() {
    BeginPass();
    for (const CellInfo& entry : m_CellInfos)
        if (Holds(entry) && !IsOutRange(AxisOf(entry.pos), entry.Index)) FuncCallback(entry, false, false);
}

void CircularScrollRect::UpdateCell(int index) {
    // An index of 0 or one past the last item is ignored.
    const int i = index - 1;
    if (i < 0 || i >= static_cast<int>(m_CellInfos.size())) return;
    BeginPass();
    const CellInfo& entry = m_CellInfos[static_cast<std::size_t>(i)];
    if (Holds(entry) && !IsOutRange(AxisOf(entry.pos), entry.Index)) FuncCallback(entry, false, false);
}

void CircularScrollRect::FuncCallback(CellInfo Info, bool /*IsShowAni*/, bool /*needInit*/) {
    Node* cell = Info.obj.Get();
    if (cell && m_FunCallback) m_FunCallback(cell, Info.Index);
}

void CircularScrollRect::ShapeLikeTemplate(Node* cell) const {
    Node* model = m_CellTemplate.Get();
    if (!model) return;
    cell->anchorMin = model->anchorMin;
    cell->anchorMax = model->anchorMax;
    cell->pivot = model->pivot;
    cell->sizeDelta = model->sizeDelta;
}

// Takes the cell returned last. If that one is being destroyed it is dropped and a new one is
// built, without searching the rest of the pool. Scale, position and active state are reset for
// reused and new cells alike.
Node* CircularScrollRect::GetPoolsObj() {
    Node* cell = nullptr;
    if (!poolsObj.empty()) {
        cell = poolsObj.back().Get();
        poolsObj.pop_back();
        if (cell && cell->IsDestroying()) cell = nullptr;
    }
    Node* content = m_Content.Get();
    if (!content) return nullptr;
    if (!cell) {
        if (!m_CellBuilder) {
            kLog.Error("{} has no way to make a cell; an item stays empty", GetNode()->Name());
            return nullptr;
        }
        cell = m_CellBuilder(content);
        if (!cell) return nullptr;
        // Cell positions are measured from the content's top-left corner, so a fresh build with
        // other anchors or another pivot would land in the wrong place.
        ShapeLikeTemplate(cell);
    }
    if (cell->Parent() != content) cell->SetParent(content);
    cell->localScale = {1, 1, 1};
    cell->SetLocalPosition({});
    cell->SetActive(true);
    return cell;
}

void CircularScrollRect::SetPoolsObj(Node* cell) {
    if (!cell || cell->IsDestroying()) return;
    poolsObj.emplace_back(cell);
    cell->SetActive(false);
}

// The target is fixed when the glide starts. A running glide is stopped without switching the
// scroll view back on; the new one takes over the lock and releases it at its end.
void CircularScrollRect::TweenMoveToPos(int Index, float delayTime) {
    if (!m_Content) return;
    const Vec2 target = CulContentPosition(Index);
    if (m_MoveAnimation.IsRunning()) StopCoroutine(m_MoveAnimation);
    m_MoveAnimation = StartCoroutine(MoveToPos(target, delayTime));
}

Routine CircularScrollRect::MoveToPos(Vec2 target, float delayTime) {
    if (ScrollRect* scroll = m_ScrollRect.Get()) {
        scroll->SetEnabled(false);
        m_scrollLocked = true;
    }
    float elapsed = 0;
    co_await WaitForEndOfFrame();
    while (Node* content = m_Content.Get()) {
        elapsed += Engine::Current().GetClock().DeltaTime();
        // Tested before the Lerp, so a delayTime of zero jumps to the target and never becomes a
        // divisor. As each step starts from the current place, a 100-unit glide over 1 second in
        // steps of 0.25 passes 25, 62.5 and 90.6, then lands exactly on 100.
        if (elapsed >= delayTime) {
            content->anchoredPosition = target;
            if (ScrollRect* scroll = m_ScrollRect.Get()) scroll->SetEnabled(true);
            m_scrollLocked = false;
            m_MoveAnimation = RoutineHandle{};
            UpdateCheck();
            co_return;
        }
        // From where the content is now: fast at first, slowing down towards the target.
        content->anchoredPosition = Vec2::Lerp(content->anchoredPosition, target, elapsed / delayTime);
        UpdateCheck();
        co_await WaitForEndOfFrame();
    }
}

// m_scrollLocked limits this to the glide's own switch-off, so a scroll view disabled by other
// code stays disabled.
void CircularScrollRect::OnDisable() {
    // A glide cut short by the list being hidden must not leave the scroll view switched off.
    if (ScrollRect* scroll = m_ScrollRect.Get(); scroll && m_scrollLocked) scroll->SetEnabled(true);
    m_scrollLocked = false;
}

} // namespace pv
