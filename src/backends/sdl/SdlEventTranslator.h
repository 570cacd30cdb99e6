#pragma once
// Turns SDL's events into what the engine understands, so the window and the tests share one path:
// - mouse (left button) and touch (first finger only; further fingers are ignored until every
//   finger is up) become the engine pointer, in window points, the unit the canvas maps from
//   (a HiDPI window has more drawable pixels than points; the canvas knows both);
// - Escape and the platform back button press the back key;
// - typed text, Backspace and Enter go to the text-input handlers;
// - minimising or losing focus pauses the application, restoring with focus resumes it;
// - a size change re-measures the window and tells the resize handler.
//
//   SdlEventTranslator events{engine};
//   events.SetWindowSize(points, pixels);
//   while (SDL_PollEvent(&e)) events.Handle(e);

#include "engine/base/Math.h"
#include "engine/ui/Input.h"

#include <SDL.h>

#include <functional>
#include <string>

namespace pv {

class Engine;

struct SdlWindowSize {
    int pointsWidth = 0, pointsHeight = 0; // the window in the desktop's units (mouse coordinates)
    int pixelsWidth = 0, pixelsHeight = 0; // the drawable, what the renderer fills
};

class SdlEventTranslator {
public:
    struct Handlers {
        std::function<void(const std::string& utf8)> text;
        std::function<void()> backspace;
        std::function<void()> enter;
        std::function<void(const SdlWindowSize&)> resized;
    };

    explicit SdlEventTranslator(Engine& engine) : m_engine(engine) {}

    void SetHandlers(Handlers handlers) { m_handlers = std::move(handlers); }
    void SetWindowSize(const SdlWindowSize& size) { m_size = size; }
    const SdlWindowSize& WindowSize() const { return m_size; }
    // A function that measures the window again when SDL says its size changed.
    void SetSizeProbe(std::function<SdlWindowSize()> probe) { m_probe = std::move(probe); }

    // Handles one event; answers false when it asks the program to end (window closed).
    bool Handle(const SDL_Event& event);

    bool Paused() const { return m_pausedReported; }

private:
    Vec2 FingerToPoints(float x, float y) const;
    void Pointer(RawPointerKind kind, Vec2 points, Vec2 scroll = {});
    void HandleWindow(const SDL_WindowEvent& w);
    void HandleKey(const SDL_KeyboardEvent& k);
    void UpdatePause();
    void CancelPress();

    Engine& m_engine;
    Handlers m_handlers;
    std::function<SdlWindowSize()> m_probe;
    SdlWindowSize m_size;
    bool m_minimised = false;
    bool m_focused = true;
    bool m_pausedReported = false;
    bool m_inBackground = false;
    // The press that owns the engine pointer: the mouse, or one finger.
    enum class Owner { None, Mouse, Finger } m_owner = Owner::None;
    SDL_FingerID m_finger = 0;
    int m_fingersDown = 0;
    Vec2 m_lastPoint;
};

} // namespace pv
