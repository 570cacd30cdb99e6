#include "backends/sdl/SdlWindow.h"

#include "engine/base/Log.h"
#include "engine/ui/Screen.h"
#include "engine/ui/TextInput.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace pv {
namespace {

const Logger log{"SdlWindow"};

#ifdef __linux__
// Whether this process runs on one thread only: one entry in /proc/self/task.
bool SingleThreaded() {
    std::error_code ec;
    std::filesystem::directory_iterator tasks("/proc/self/task", ec), end;
    int count = 0;
    for (; !ec && tasks != end && count < 2; tasks.increment(ec))
        ++count;
    return !ec && count == 1;
}
#endif

} // namespace

// The input method SDL opens for the window reads and parses the locale's whole Compose file first
// (5700 lines for en_US.UTF-8, some 10 ms before the first frame), and it only ever serves typed
// text, which the game never asks for. The player's setting is put back at once, so nothing started
// later (a browser for a link) sees the change; the environment is only touched while no other
// thread could be reading it.
bool SdlWindow::RunWithoutComposeTable(const std::function<bool()>& start) {
#ifndef __linux__
    return start(); // no X11 here
#else
    constexpr const char* kComposeFile = "XCOMPOSEFILE";
    if (!SingleThreaded()) {
        log.Debug("other threads run already: the compose table is read");
        return start();
    }
    const char* previous = std::getenv(kComposeFile);
    const std::optional<std::string> kept = previous ? std::optional<std::string>(previous) : std::nullopt;
    setenv(kComposeFile, "/dev/null", 1);
    const bool ok = start();
    if (kept)
        setenv(kComposeFile, kept->c_str(), 1);
    else
        unsetenv(kComposeFile);
    return ok;
#endif
}

std::unique_ptr<SdlWindow> SdlWindow::Open(Engine& engine, const SdlWindowOptions& options) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!RunWithoutComposeTable([] { return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; })) {
        log.Error("no display for a window: {}", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to a window nobody can see or close; unless that was asked
    // for, it is no window at all.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        log.Error("no display for a window (only SDL's '{}' video driver works here)", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    const int w = options.width > 0 ? options.width : 540;
    const int h = options.height > 0 ? options.height : 960;
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        log.Error("cannot open a window of {} x {}: {}", w, h, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // The game is played in portrait; much smaller than this nothing can be tapped.
    SDL_SetWindowMinimumSize(window, 180, 320);
    auto renderer = SdlRenderer::ForWindow(window, options.vsync);
    if (!renderer) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(engine, window, std::move(renderer)));
}

SdlWindow::SdlWindow(Engine& engine, SDL_Window* window, std::unique_ptr<SdlRenderer> renderer)
    : m_window(window), m_renderer(std::move(renderer)), m_events(engine) {
    m_events.SetSizeProbe([this] { return Measure(); });
    m_events.SetHandlers({[](const std::string& utf8) { TextInput::Shared().Type(utf8); },
                          [] { TextInput::Shared().Backspace(); },
                          [] { TextInput::Shared().Enter(); },
                          {}});
    ReportSize(Measure());
}

SdlWindow::~SdlWindow() {
    m_renderer.reset();
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

SdlWindowSize SdlWindow::Measure() const {
    SdlWindowSize size;
    SDL_GetWindowSize(m_window, &size.pointsWidth, &size.pointsHeight);
    const PixelSize pixels = m_renderer->OutputSize();
    size.pixelsWidth = pixels.width;
    size.pixelsHeight = pixels.height;
    return size;
}

void SdlWindow::ReportSize(const SdlWindowSize& size) {
    m_events.SetWindowSize(size);
    Screen::SetSize({static_cast<float>(size.pointsWidth), static_cast<float>(size.pointsHeight)},
                    {static_cast<float>(size.pixelsWidth), static_cast<float>(size.pixelsHeight)});
}

void SdlWindow::ShowColor(Rgba8 color) {
    m_renderer->BeginFrame(color);
    m_renderer->EndFrame();
    SDL_PumpEvents();
}

bool SdlWindow::PumpEvents() {
    // Text entry (and with it an input method or on-screen keyboard) only while a field is edited.
    const bool editing = TextInput::Shared().Active();
    if (editing != (SDL_IsTextInputActive() == SDL_TRUE))
        editing ? SDL_StartTextInput() : SDL_StopTextInput();
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (!m_events.Handle(event)) open = false;
        // The translator measured the window again; the canvases learn it through the Screen.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            ReportSize(m_events.WindowSize());
        // The window system dropped the pixels shown: the next frame is drawn even if unchanged.
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
             event.window.event == SDL_WINDOWEVENT_RESTORED))
            Screen::Expose();
    }
    return open;
}

} // namespace pv
