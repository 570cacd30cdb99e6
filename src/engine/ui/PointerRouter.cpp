/*
 * Keeps one press at a time in m_data and turns each raw event into calls on node components.
 * Raycast finds the node under the point, FindHandler climbs from it to a listener, and Execute
 * delivers the event. Down fixes the press and drag targets for the whole gesture; Move and Up
 * then use those targets, while UpdateHover follows what is under the finger. Targets are kept as
 * references and read again after handlers run, because a handler may destroy nodes.
 */
#include "engine/ui/PointerRouter.h"

#include "engine/scene/Engine.h"

#include <algorithm>

namespace pv {
namespace {

Node* HitTest(Node& node, Vec2 world) {
    if (!node.ActiveInHierarchy() || node.IsDestroying()) return nullptr;
    // One active component that refuses the point closes the whole subtree, children included.
    // RectMask2D hides its clipped descendants from the pointer this way.
    for (auto& c : node.Components())
        if (c->IsActiveAndEnabled() && !c->AllowsRaycast(world)) return nullptr;
    const auto& children = node.Children();
    // The last sibling is drawn on top, so it is asked first, and children are asked before their
    // parent. They are tested even where they stick out of the parent's rect.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Node* hit = HitTest(**it, world)) return hit;
    if (node.raycastTarget && node.ContainsWorldPoint(world)) return &node;
    return nullptr;
}

std::vector<Node*> Chain(Node* target) {
    std::vector<Node*> chain;
    for (Node* n = target; n; n = n->Parent())
        chain.push_back(n);
    return chain;
}

} // namespace

Node* PointerRouter::Raycast(Vec2 world) const {
    SceneManager& scenes = m_engine.Scenes();
    if (Node* hit = HitTest(scenes.PersistentRoot(), world)) return hit;
    return HitTest(scenes.ActiveScene().Root(), world);
}

Node* PointerRouter::FindHandler(Node* start, PointerEventType type) {
    for (Node* n = start; n; n = n->Parent())
        for (auto& c : n->Components())
            if (c->IsActiveAndEnabled() && c->ListensTo(type)) return n;
    return nullptr;
}

void PointerRouter::Execute(Node* node, PointerEventType type, PointerEventData& data) {
    if (!node) return;
    NodeRef keep(node);
    auto components = node->Components(); // a handler may add or remove components
    for (auto& c : components) {
        // Checked again for each component, because the handler before it may have destroyed the
        // node or disabled this component.
        if (!keep || !c->IsActiveAndEnabled() || !c->ListensTo(type)) continue;
        switch (type) {
        case PointerEventType::Down: c->OnPointerDown(data); break;
        case PointerEventType::Up: c->OnPointerUp(data); break;
        case PointerEventType::Enter: c->OnPointerEnter(data); break;
        case PointerEventType::Exit: c->OnPointerExit(data); break;
        case PointerEventType::Click: c->OnPointerClick(data); break;
        case PointerEventType::BeginDrag: c->OnBeginDrag(data); break;
        case PointerEventType::Drag: c->OnDrag(data); break;
        case PointerEventType::EndDrag: c->OnEndDrag(data); break;
        case PointerEventType::Scroll: c->OnScroll(data); break;
        }
    }
}

void PointerRouter::Process(const std::vector<RawPointerEvent>& events) {
    for (const auto& e : events) {
        switch (e.kind) {
        case RawPointerKind::Down: Down(e); break;
        case RawPointerKind::Move: Move(e); break;
        case RawPointerKind::Up: Up(e, false); break;
        case RawPointerKind::Cancel: Up(e, true); break;
        case RawPointerKind::Scroll: Scroll(e); break;
        }
    }
}

// Compares the old and new chains from target to root. Moving from button, panel, root to label,
// panel, root sends an exit to the button and an enter to the label only.
void PointerRouter::UpdateHover(Node* hit) {
    std::vector<Node*> next = Chain(hit);
    std::vector<Node*> previous;
    // Nodes destroyed since the last update drop out here and get no exit.
    for (auto& ref : m_hovered)
        if (Node* n = ref.Get()) previous.push_back(n);
    // Exit the nodes that are no longer under the finger, innermost first; enter the new ones,
    // outermost first. Nodes common to both chains hear nothing.
    for (Node* n : previous)
        if (std::find(next.begin(), next.end(), n) == next.end()) {
            m_data.pointerEnter = n;
            Execute(n, PointerEventType::Exit, m_data);
        }
    for (auto it = next.rbegin(); it != next.rend(); ++it)
        if (std::find(previous.begin(), previous.end(), *it) == previous.end()) {
            m_data.pointerEnter = *it;
            Execute(*it, PointerEventType::Enter, m_data);
        }
    m_hovered.assign(next.begin(), next.end());
    m_data.pointerEnter = hit;
}

void PointerRouter::Down(const RawPointerEvent& e) {
    if (m_pressed) Up(e, true); // a second press without a release: close the first one
    const Vec2 world = ScreenToWorld(e.screen);
    m_pressed = true;
    m_pressScreen = e.screen;
    m_data = PointerEventData{};
    m_data.pointerId = e.pointerId;
    m_data.position = world;
    m_data.screenPosition = e.screen;
    m_data.pressPosition = world;
    m_data.pressTime = m_engine.GetClock().RealTime();
    Node* hit = Raycast(world);
    // Hover is settled before the press is delivered, so a node hears Enter before Down.
    UpdateHover(hit);
    Node* press = FindHandler(hit, PointerEventType::Down);
    // A node that listens only for Click still has to be remembered as pressed, or Up could not
    // match the release with it. Execute then finds no Down listener on it and calls nothing.
    if (!press) press = FindHandler(hit, PointerEventType::Click);
    m_data.pointerPress = press;
    // Looked up apart from the press target, so a button inside a scroll view can take the press
    // while the scroll view takes the drag.
    m_data.pointerDrag = FindHandler(hit, PointerEventType::Drag);
    if (!m_data.pointerDrag) m_data.pointerDrag = FindHandler(hit, PointerEventType::BeginDrag);
    if (press) Execute(press, PointerEventType::Down, m_data);
}

void PointerRouter::Move(const RawPointerEvent& e) {
    if (!m_pressed) return;
    const Vec2 world = ScreenToWorld(e.screen);
    m_data.delta = world - m_data.position;
    m_data.position = world;
    m_data.screenPosition = e.screen;
    UpdateHover(Raycast(world));
    Node* drag = m_data.pointerDrag.Get();
    if (!drag) return;
    // Measured in a straight line from the press point in window pixels, so canvas scale does not
    // matter. With a threshold of 10, a move of (6, 8) is just enough.
    if (!m_data.dragging && (e.screen - m_pressScreen).Length() >= m_dragThreshold) {
        m_data.dragging = true;
        Execute(drag, PointerEventType::BeginDrag, m_data);
    }
    // The first Drag follows BeginDrag within the same move. The target is read again because
    // BeginDrag may have destroyed it.
    if (m_data.dragging && (drag = m_data.pointerDrag.Get())) Execute(drag, PointerEventType::Drag, m_data);
}

void PointerRouter::Up(const RawPointerEvent& e, bool cancelled) {
    if (!m_pressed) return;
    const Vec2 world = ScreenToWorld(e.screen);
    m_data.delta = world - m_data.position;
    m_data.position = world;
    m_data.screenPosition = e.screen;
    // Cleared before any handler runs, so IsPressed is already false inside Up, Click and EndDrag.
    m_pressed = false;
    Node* hit = Raycast(world);
    if (!cancelled) UpdateHover(hit);
    // The order is Up, then Click, then EndDrag, then the exits. A cancelled press skips only
    // Click and the hover update at the release point; its targets still hear Up and EndDrag, so
    // they can leave their pressed or dragged state.
    if (Node* press = m_data.pointerPress.Get()) {
        Execute(press, PointerEventType::Up, m_data);
        // A press that turned into a drag is not a click.
        if (!cancelled && !m_data.dragging && FindHandler(hit, PointerEventType::Click) == m_data.pointerPress.Get())
            Execute(m_data.pointerPress.Get(), PointerEventType::Click, m_data);
    }
    if (m_data.dragging)
        if (Node* drag = m_data.pointerDrag.Get()) Execute(drag, PointerEventType::EndDrag, m_data);
    m_data.dragging = false;
    // The finger has left the screen: everything it was over hears an exit.
    UpdateHover(nullptr);
    m_data.pointerPress = nullptr;
    m_data.pointerDrag = nullptr;
}

void PointerRouter::Scroll(const RawPointerEvent& e) {
    const Vec2 world = ScreenToWorld(e.screen);
    // A local record leaves the data of a press in progress untouched, and scrolling works without
    // a press.
    PointerEventData data;
    data.position = world;
    data.screenPosition = e.screen;
    data.scrollDelta = e.scroll;
    if (Node* target = FindHandler(Raycast(world), PointerEventType::Scroll))
        Execute(target, PointerEventType::Scroll, data);
}

} // namespace pv
