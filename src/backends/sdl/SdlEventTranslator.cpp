/*
 * Feeds SDL events one at a time into the engine: pointer events go to its input, keys and text
 * become back presses or handler calls, and window and app-state events set pause flags. One press
 * owns the pointer at a time, recorded in m_owner; a Down claims it and the matching Up or a
 * cancel frees it, so mouse and finger presses do not mix. The pause flags meet in UpdatePause,
 * which folds them into one state, tells the engine when that state changes, and cancels a held
 * press when a pause begins.
 */
#include "backends/sdl/SdlEventTranslator.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Screen.h"

namespace pv {

// Scales by points, not pixels, so fingers and mouse share a unit: x = 0.5 in a window 800 points
// wide gives 400. The result is only as fresh as m_size.
Vec2 SdlEventTranslator::FingerToPoints(float x, float y) const {
    // Fingers arrive as fractions of the window.
    return {x * static_cast<float>(m_size.pointsWidth), y * static_cast<float>(m_size.pointsHeight)};
}

// Remembers the point as well as sending it, because CancelPress has no event of its own to take a
// position from.
void SdlEventTranslator::Pointer(RawPointerKind kind, Vec2 points, Vec2 scroll) {
    RawPointerEvent e;
    e.kind = kind;
    e.screen = points;
    e.scroll = scroll;
    m_engine.GetInput().Push(e);
    m_lastPoint = points;
}

void SdlEventTranslator::CancelPress() {
    if (m_owner == Owner::None) return;
    Pointer(RawPointerKind::Cancel, m_lastPoint);
    // A late Up for the cancelled press then finds no owner and sends nothing, so the engine does
    // not see the same press end twice.
    m_owner = Owner::None;
}

bool SdlEventTranslator::Handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_MOUSEBUTTONDOWN:
        // Touch screens also report each finger as a mouse; the finger events already carry it.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        // A finger already holds the pointer, so this press is dropped; its release is dropped
        // too, by the owner check below.
        if (m_owner != Owner::None) break;
        m_owner = Owner::Mouse;
        Pointer(RawPointerKind::Down,
                Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        if (m_owner != Owner::Mouse) break;
        m_owner = Owner::None;
        Pointer(RawPointerKind::Up,
                Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        // The game has no hover: only a held button moves the pointer.
        if (m_owner == Owner::Mouse)
            Pointer(RawPointerKind::Move,
                    Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        else
            m_lastPoint = Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
        float dx = event.wheel.preciseX, dy = event.wheel.preciseY;
        // SDL reports negated amounts when the system scrolls the flipped way; negating again
        // gives one sign convention, so a flipped -1 becomes 1.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
        const Vec2 at = Vec2(static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY));
        // Pushed directly rather than through Pointer, so m_lastPoint stays where the press is and
        // a later Cancel lands there.
        RawPointerEvent e;
        e.kind = RawPointerKind::Scroll;
        e.screen = at;
        e.scroll = {dx, dy};
        m_engine.GetInput().Push(e);
        break;
    }
    case SDL_FINGERDOWN:
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        // The count goes up even when the mouse owns the pointer. With fingers A and B down,
        // lifting A leaves 1, so a new finger C is still ignored; a finger can own the pointer
        // again once the count is back to 0.
        if (m_fingersDown++ == 0 && m_owner == Owner::None) {
            m_owner = Owner::Finger;
            m_finger = event.tfinger.fingerId;
            Pointer(RawPointerKind::Down, FingerToPoints(event.tfinger.x, event.tfinger.y));
        }
        break;
    case SDL_FINGERMOTION:
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        if (m_owner == Owner::Finger && event.tfinger.fingerId == m_finger)
            Pointer(RawPointerKind::Move, FingerToPoints(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_FINGERUP:
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        // Stops at zero when an Up arrives whose Down was not counted; a negative count would make
        // the next first finger fail the test for 0.
        if (m_fingersDown > 0) --m_fingersDown;
        if (m_owner == Owner::Finger && event.tfinger.fingerId == m_finger) {
            m_owner = Owner::None;
            Pointer(RawPointerKind::Up, FingerToPoints(event.tfinger.x, event.tfinger.y));
        }
        break;
    case SDL_KEYDOWN:
        HandleKey(event.key);
        break;
    case SDL_TEXTINPUT:
        if (m_handlers.text) m_handlers.text(event.text.text);
        break;
    case SDL_WINDOWEVENT:
        HandleWindow(event.window);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        Screen::Expose();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        m_inBackground = true;
        UpdatePause();
        break;
    // Coming to the foreground does not resume by itself: the pause holds while the window is
    // minimised or unfocused.
    case SDL_APP_DIDENTERFOREGROUND:
        m_inBackground = false;
        UpdatePause();
        break;
    default:
        break;
    }
    return true;
}

void SdlEventTranslator::HandleKey(const SDL_KeyboardEvent& k) {
    switch (k.keysym.sym) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        // Holding the key is one press, as on a phone.
        if (!k.repeat) m_engine.GetInput().PressBack();
        break;
    // Repeats pass through, so a held Backspace keeps calling the handler, while Enter below fires
    // once a press.
    case SDLK_BACKSPACE:
        if (m_handlers.backspace) m_handlers.backspace();
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (!k.repeat && m_handlers.enter) m_handlers.enter();
        break;
    default:
        break;
    }
}

void SdlEventTranslator::HandleWindow(const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        m_minimised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        m_minimised = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        m_focused = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m_focused = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The window's pixels (or, resized, its surface) are gone: the next frame is drawn whole.
        Screen::Expose();
        return;
    // Measures before calling the handler, so it and FingerToPoints work with the new size;
    // without a probe the stored size is passed on. The pause flags are untouched, hence the early
    // return.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Screen::Expose();
        if (m_probe) m_size = m_probe();
        if (m_handlers.resized) m_handlers.resized(m_size);
        return;
    default:
        return;
    }
    UpdatePause();
}

void SdlEventTranslator::UpdatePause() {
    // Any one reason is enough to pause, and all must clear to resume: a window restored without
    // focus stays paused.
    const bool paused = m_minimised || !m_focused || m_inBackground;
    // Minimising often brings a focus loss as well; the second event changes nothing and stops
    // here.
    if (paused == m_pausedReported) return;
    m_pausedReported = paused;
    // A finger that was down when the window went away will never come up here.
    if (paused) CancelPress();
    m_engine.SetApplicationPaused(Engine::PauseReason::Window, paused);
}

} // namespace pv
