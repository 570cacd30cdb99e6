#pragma once
// Turns raw pointer input into pointer events on nodes, the way a touch screen behaves:
// - a press goes to the topmost ray-cast target under the finger (draw order: later siblings and
//   children on top; nodes kept across scene loads above the scene), bubbling up to the first node
//   that listens for it;
// - release goes to the node where the press began, wherever the finger is by then;
// - enter and exit follow the finger while it is down (there is no hover without a press);
// - click only when released over the node that took the press;
// - dragging begins once the finger has moved `DragThreshold` pixels from where it went down.

#include "engine/scene/Component.h"
#include "engine/ui/Input.h"

#include <functional>
#include <vector>

namespace pv {

class Engine;

class PointerRouter {
public:
    explicit PointerRouter(Engine& engine) : m_engine(engine) {}

    void Process(const std::vector<RawPointerEvent>& events);

    // Window pixels to world (canvas) units; identity until a canvas installs its mapping.
    void SetScreenToWorld(std::function<Vec2(Vec2)> map) { m_screenToWorld = std::move(map); }
    Vec2 ScreenToWorld(Vec2 screen) const { return m_screenToWorld ? m_screenToWorld(screen) : screen; }
    void SetDragThreshold(float pixels) { m_dragThreshold = pixels < 0 ? 0 : pixels; }
    float DragThreshold() const { return m_dragThreshold; }

    // Topmost node that takes the ray at a world point, or null.
    Node* Raycast(Vec2 world) const;
    // First node from `start` upwards with an active component listening for `type`.
    static Node* FindHandler(Node* start, PointerEventType type);
    bool IsPressed() const { return m_pressed; }
    const PointerEventData& Data() const { return m_data; }

private:
    void Down(const RawPointerEvent& e);
    void Move(const RawPointerEvent& e);
    void Up(const RawPointerEvent& e, bool cancelled);
    void Scroll(const RawPointerEvent& e);
    void UpdateHover(Node* hit);
    static void Execute(Node* node, PointerEventType type, PointerEventData& data);

    Engine& m_engine;
    std::function<Vec2(Vec2)> m_screenToWorld;
    float m_dragThreshold = 10;
    bool m_pressed = false;
    Vec2 m_pressScreen;
    std::vector<NodeRef> m_hovered; // the entered chain, target first
    PointerEventData m_data;
};

} // namespace pv
