#pragma once
// The desktop window: a resizable portrait window (540 x 960 points unless asked otherwise), HiDPI
// aware, with its renderer and the translation of its events into the engine. Every size change is
// reported to the interface's Screen, so canvases re-map on the next frame.
// Typed text goes to the interface's TextInput channel while a text field is being edited (as typed:
// the window's start reads no compose table, so compose sequences and dead keys do not combine).
//
//     auto window = SdlWindow::Open(engine, {});
//     if (!window) ... // no display: run headless instead
//     while (window->PumpEvents()) engine.Tick(dt);

#include "backends/sdl/SdlEventTranslator.h"
#include "backends/sdl/SdlRenderer.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

namespace pv {

class Engine;

struct SdlWindowOptions {
    std::string title = "Plumvale";
    int width = 540; // points
    int height = 960;
    bool vsync = true; // frames are drawn only when something changed, and then without tearing
};

class SdlWindow {
public:
    // Null, with one log line, when there is no display to open a window on.
    static std::unique_ptr<SdlWindow> Open(Engine& engine, const SdlWindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SdlRenderer& Renderer() { return *m_renderer; }
    SdlEventTranslator& Events() { return m_events; }
    SDL_Window* Handle() const { return m_window; }
    SdlWindowSize Measure() const;
    bool Minimised() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0; }
    // Minimised or hidden: nobody can see a frame drawn now.
    bool Hidden() const {
        return (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }

    // Hands every waiting event to the engine; false once the window was closed.
    bool PumpEvents();
    // Fills the window with `color` and reads what the window system said on opening it into SDL's
    // queue, where it waits for PumpEvents: on X11 the first writes to a window's pixels and the first
    // look at its events take some 5 ms, better spent before the first frame while other work waits.
    void ShowColor(Rgba8 color);

    // Runs `start` (the video subsystem's start) with X11's compose table left unread: XCOMPOSEFILE
    // names an empty file while it runs, then is what it was (set or not). Left alone while other
    // threads run. Answers what `start` answered.
    static bool RunWithoutComposeTable(const std::function<bool()>& start);

private:
    SdlWindow(Engine& engine, SDL_Window* window, std::unique_ptr<SdlRenderer> renderer);
    void ReportSize(const SdlWindowSize& size);

    SDL_Window* m_window;
    std::unique_ptr<SdlRenderer> m_renderer;
    SdlEventTranslator m_events;
};

} // namespace pv
