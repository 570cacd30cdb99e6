#include "ui/LoopScrollRect.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

constexpr Logger kLog{"LoopScrollRect"};

} // namespace

void LoopScrollRect::Awake() {
    HideTemplate();
}

void LoopScrollRect::Start() {
    // A list made in code gets its template after it was made: hide it now, unless a list shown
    // before this first frame already uses it as a cell.
    HideTemplate();
    m_started = true;
    StartCoroutine(FirstFrame());
}

void LoopScrollRect::OnEnable() {
    // Shown again after being hidden: the per-frame pass waits one frame, as on the first one.
    if (m_started) StartCoroutine(FirstFrame());
}

void LoopScrollRect::HideTemplate() {
    LoopScrollRectItem* cell = ItemCell.Get();
    if (!cell) return;
    m_cellHeight = cell->GetNode()->Size().y;
    const bool used = std::any_of(VisualItems.begin(), VisualItems.end(),
                                  [cell](const auto& c) { return c.Get() == cell; });
    if (!used) cell->GetNode()->SetActive(false);
}

Routine LoopScrollRect::FirstFrame() {
    co_await WaitForEndOfFrame();
    IsData = true;
    IsMoveToAning = false;
}

Node* LoopScrollRect::Content() const {
    pv::ScrollRect* scroll = ScrollRect.Get();
    return scroll ? scroll->Content() : nullptr;
}

void LoopScrollRect::AddItem() {
    Node* content = Content();
    LoopScrollRectItem* item = nullptr;
    // The template is the first cell, unless it is already one or has been given up.
    LoopScrollRectItem* model = ItemCell.Get();
    const bool modelInUse = !model || model->GetNode()->IsDestroying() ||
                            std::any_of(VisualItems.begin(), VisualItems.end(),
                                        [model](const auto& c) { return c.Get() == model; });
    if (Items.empty() && !modelInUse) {
        item = model;
    } else if (ItemBuilder && content) {
        if (Node* copy = ItemBuilder(content)) item = copy->GetComponent<LoopScrollRectItem>();
    }
    if (!item) {
        kLog.Error("no cell could be made for {}", GetNode()->Name());
        return;
    }
    Node* node = item->GetNode();
    if (content && node->Parent() != content) node->SetParent(content);
    node->anchorMin = node->anchorMax = node->pivot = {0.5f, 1};
    node->localScale = {1, 1, 1};
    node->SetActive(false);
    Items.emplace_back(item);
}

LoopScrollRectItem* LoopScrollRect::TakeItem() {
    while (!Items.empty()) {
        LoopScrollRectItem* item = Items.front().Get();
        Items.erase(Items.begin());
        if (!item || item->GetNode()->IsDestroying()) continue;
        item->GetNode()->SetActive(true);
        m_reportedEmpty = false;
        return item;
    }
    // Once per shortage, not at every frame of it.
    if (!m_reportedEmpty) kLog.Debug("没有元素了");
    m_reportedEmpty = true;
    return nullptr;
}

void LoopScrollRect::ReturnItem(const ComponentRef<LoopScrollRectItem>& item) {
    LoopScrollRectItem* cell = item.Get();
    if (!cell || cell->GetNode()->IsDestroying()) return;
    cell->GetNode()->SetActive(false);
    Items.push_back(item);
}

void LoopScrollRect::Place(LoopScrollRectItem* item, int index) const {
    item->GetNode()->anchoredPosition = {0, -(Top + static_cast<float>(index) * LineHeight())};
}

void LoopScrollRect::RefreshScrollView(int Index, int Count) {
    if (Index >= Count || Index < 0 || Count < 0) return;
    Node* content = Content();
    if (!content) {
        kLog.Error("{} has no scroll view with a content; nothing shown", GetNode()->Name());
        return;
    }
    IsData = false;
    IsMoveToAning = true;
    DataCount = Count;
    if (LoopScrollRectItem* model = ItemCell.Get()) m_cellHeight = model->GetNode()->Size().y;
    const float line = LineHeight();
    ItemsHeight = line * static_cast<float>(Count) - Spacing;
    content->SetSize({content->Size().x, ItemsHeight + Top + Bottom});
    const Vec2 plane = GetNode()->Size();
    TotalWidth = plane.x;
    TotalHeight = plane.y;
    VisualNums = line > 0 ? static_cast<int>(std::ceil(TotalHeight / line)) + 1 : 1;

    for (const auto& item : VisualItems)
        ReturnItem(item);
    VisualItems.clear();
    // The plane may have changed since the last list: the surplus goes, the shortfall is made.
    while (static_cast<int>(Items.size()) > VisualNums) {
        if (LoopScrollRectItem* item = Items.front().Get()) Node::Destroy(item->GetNode());
        Items.erase(Items.begin());
    }
    while (static_cast<int>(Items.size()) < VisualNums) {
        const std::size_t before = Items.size();
        AddItem();
        if (Items.size() == before) break;
    }
    RefreshItemByIndex(Index);
    StopGlide();
    // The per-frame pass resumes once this frame is over.
    IsData = false;
    IsMoveToAning = true;
    StartCoroutine(FirstFrame());
}

Vec2 LoopScrollRect::GetItemAnchoredPositionByIndex(int index) {
    if (index < 0 || index > DataCount - 1) return {};
    Node* content = Content();
    if (!content) return {};
    if (pv::ScrollRect* scroll = ScrollRect.Get()) scroll->StopMovement();
    if (CurShowPlace == ShowPlaceType::Center) index = std::max(index - VisualNums / 2 + 1, 0);
    const float y = std::max(
        0.0f, std::min(LineHeight() * static_cast<float>(index) + Top, content->Size().y - TotalHeight));
    return {content->anchoredPosition.x, y};
}

void LoopScrollRect::Rebuild(float y) {
    const float line = LineHeight();
    StartIndex = line > 0 ? std::max(static_cast<int>((y - Top) / line), 0) : 0;
    // Down to the row under the plane's bottom edge: a view that does not end on a line boundary
    // shows one row more than a screenful, and without it the bottom of a glide stays empty.
    const int reach = line > 0 ? static_cast<int>(std::ceil((y - Top + TotalHeight) / line)) : StartIndex + 1;
    const int screenful = StartIndex + VisualNums - 1;
    LastIndex = std::min(reach > screenful ? screenful + 1 : screenful, DataCount);
    for (const auto& item : VisualItems)
        ReturnItem(item);
    VisualItems.clear();
    for (int i = StartIndex; i < LastIndex; ++i) {
        LoopScrollRectItem* item = TakeItem();
        if (!item) break;
        Place(item, i);
        VisualItems.emplace_back(item);
        item->RefreshItem(i);
    }
}

void LoopScrollRect::RefreshItemByIndex(int index) {
    if (index < 0 || index > DataCount - 1) return;
    Node* content = Content();
    if (!content) return;
    const Vec2 target = GetItemAnchoredPositionByIndex(index);
    content->anchoredPosition = target;
    Rebuild(target.y);
}

void LoopScrollRect::Update() {
    if (!IsData || IsMoveToAning) return;
    Node* content = Content();
    if (!content) return;
    const float a = content->anchoredPosition.y, L = LineHeight(), H = TotalHeight, s = Spacing;
    const int S0 = StartIndex;
    // The first item has scrolled out at the top.
    if (a > Top + L * static_cast<float>(StartIndex + 1) && LastIndex < DataCount && !VisualItems.empty()) {
        ReturnItem(VisualItems.front());
        VisualItems.erase(VisualItems.begin());
        ++StartIndex;
    }
    // The last item has scrolled out at the bottom.
    if (a < Top + L * static_cast<float>(LastIndex - 1) - s - H && StartIndex > 0 && !VisualItems.empty()) {
        --LastIndex;
        ReturnItem(VisualItems.back());
        VisualItems.pop_back();
    }
    // An item comes in at the top.
    if (a < L * static_cast<float>(S0) + Top && StartIndex > 0) {
        if (LoopScrollRectItem* item = TakeItem()) {
            --StartIndex;
            VisualItems.insert(VisualItems.begin(), item);
            item->RefreshItem(StartIndex);
            Place(item, StartIndex);
        }
    }
    // An item comes in at the bottom.
    if (a > L * static_cast<float>(LastIndex) - s + Top - H && LastIndex < DataCount) {
        if (LoopScrollRectItem* item = TakeItem()) {
            VisualItems.emplace_back(item);
            Place(item, LastIndex);
            item->RefreshItem(LastIndex);
            ++LastIndex;
        }
    }
}

void LoopScrollRect::MoveToItemByIndex(int index, float delay) {
    if (index < 0 || index > DataCount - 1) return;
    Node* content = Content();
    if (!content) return;
    const Vec2 target = GetItemAnchoredPositionByIndex(index);
    const Vec2 from = content->anchoredPosition;
    StopGlide();
    if (delay <= 0) {
        RefreshItemByIndex(index);
        return;
    }
    m_MoveAnimation = StartCoroutine(Glide(from, target, delay));
}

Routine LoopScrollRect::Glide(Vec2 from, Vec2 target, float delay) {
    if (pv::ScrollRect* scroll = ScrollRect.Get()) {
        scroll->SetEnabled(false);
        m_scrollLocked = true;
    }
    IsMoveToAning = true;
    float elapsed = 0;
    co_await WaitForEndOfFrame();
    while (Node* content = Content()) {
        elapsed += Engine::Current().GetClock().DeltaTime();
        const bool done = elapsed >= delay;
        const Vec2 at = done ? target : Vec2::Lerp(from, target, elapsed / delay);
        if (done) {
            IsMoveToAning = false;
            if (pv::ScrollRect* scroll = ScrollRect.Get()) scroll->SetEnabled(true);
            m_scrollLocked = false;
        }
        content->anchoredPosition = at;
        Rebuild(at.y);
        if (done) co_return;
        co_await WaitForEndOfFrame();
    }
}

void LoopScrollRect::StopGlide() {
    if (!m_MoveAnimation.IsRunning()) return;
    StopCoroutine(m_MoveAnimation);
    m_MoveAnimation = RoutineHandle{};
    // A glide cut short must not leave the list frozen: dragging and the per-frame pass come back.
    if (pv::ScrollRect* scroll = ScrollRect.Get(); scroll && m_scrollLocked) scroll->SetEnabled(true);
    m_scrollLocked = false;
    IsMoveToAning = false;
}

void LoopScrollRect::OnDisable() {
    // Hiding the list ends its routines: a glide cut short must not leave the scroll view off.
    if (pv::ScrollRect* scroll = ScrollRect.Get(); scroll && m_scrollLocked) scroll->SetEnabled(true);
    m_scrollLocked = false;
    IsMoveToAning = false;
    IsData = false;
}

} // namespace pv
