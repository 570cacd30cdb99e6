#pragma once
// Raw input of one frame as the platform reports it: pointer (mouse or first finger) in window
// points (HiDPI: not drawable pixels; the canvas maps points to canvas units), wheel, and the back key
// (Escape, the platform back button). The pointer router turns it into pointer events on nodes.

#include "engine/base/Math.h"

#include <functional>
#include <utility>
#include <vector>

namespace pv {

enum class RawPointerKind { Down, Move, Up, Scroll, Cancel };

struct RawPointerEvent {
    RawPointerKind kind = RawPointerKind::Move;
    Vec2 screen; // window points, y down
    Vec2 scroll; // wheel steps (Scroll only)
    int pointerId = 0;
};

class Input {
public:
    void Push(RawPointerEvent e) { m_pending.push_back(e); }
    void PressBack() { m_backPending = true; }

    // The back key was pressed this frame (and no taker took it).
    bool BackKeyDown() const { return m_backThisFrame; }
    // A layer drawn over the whole application (a full-screen advertisement) that answers the back
    // key before the game sees it: the taker runs when the key is pressed and answers true to keep
    // it. One taker at a time; an empty one removes it.
    void SetBackKeyTaker(std::function<bool()> taker) { m_backTaker = std::move(taker); }
    // Pointer currently pressed.
    bool PointerPressed() const { return m_pressed; }
    Vec2 PointerScreenPosition() const { return m_position; }
    // Events or a back key wait for the next frame.
    bool HasPending() const { return !m_pending.empty() || m_backPending; }

    // Frame step: hands out what arrived since the last frame.
    std::vector<RawPointerEvent> BeginFrame() {
        m_backThisFrame = m_backPending;
        m_backPending = false;
        if (m_backThisFrame && m_backTaker) {
            // A copy: the taker may remove itself.
            const auto taker = m_backTaker;
            if (taker()) m_backThisFrame = false;
        }
        std::vector<RawPointerEvent> events;
        events.swap(m_pending);
        for (auto& e : events) {
            m_position = e.screen;
            if (e.kind == RawPointerKind::Down) m_pressed = true;
            if (e.kind == RawPointerKind::Up || e.kind == RawPointerKind::Cancel) m_pressed = false;
        }
        return events;
    }

private:
    std::vector<RawPointerEvent> m_pending;
    bool m_backPending = false;
    bool m_backThisFrame = false;
    std::function<bool()> m_backTaker;
    bool m_pressed = false;
    Vec2 m_position;
};

} // namespace pv
