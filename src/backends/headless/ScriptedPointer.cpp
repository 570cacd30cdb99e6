/*
 * Plays a finger by turning each step into one raw input call followed by one engine tick. Press,
 * MoveTo and Scroll convert their position to window pixels, keep it in m_screen and go through
 * Send; Release reuses the stored pixel, and Tap and Slide are built from these steps. Back skips
 * the pointer path but ticks as well.
 */
#include "backends/headless/ScriptedPointer.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/ui/PointerRouter.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {
constexpr Logger kLog{"ScriptedPointer"};
// Far enough apart that float rounding of the mapping does not matter, near enough to stay exact.
constexpr float kProbe = 1024.0f;
} // namespace

ScriptedPointer::ScriptedPointer(float frameStep) : ScriptedPointer(Engine::Current(), frameStep) {}

ScriptedPointer::ScriptedPointer(Engine& engine, float frameStep)
    : m_engine(engine), m_step(frameStep > 0 ? frameStep : 1.0f / 60.0f) {}

Vec2 ScriptedPointer::WorldToScreen(Vec2 world) const {
    // The router only knows screen -> world. A canvas mapping is affine, so three probes recover it.
    const PointerRouter& router = m_engine.Pointer();
    // With a mapping of two world units per pixel and origin -100, the probe at 1024 reads 1948,
    // and (1948 + 100) / 1024 gives back 2.
    const Vec2 origin = router.ScreenToWorld({0, 0});
    const Vec2 ex = (router.ScreenToWorld({kProbe, 0}) - origin) / kProbe;
    const Vec2 ey = (router.ScreenToWorld({0, kProbe}) - origin) / kProbe;
    const Affine2D screenToWorld{ex.x, ex.y, ey.x, ey.y, origin.x, origin.y};
    if (std::fabs(screenToWorld.Determinant()) < 1e-12f) {
        kLog.Error("the screen-to-world mapping is degenerate; using ({}, {}) as pixels", world.x, world.y);
        return world;
    }
    return screenToWorld.Inverse().Apply(world);
}

void ScriptedPointer::Send(RawPointerKind kind, Vec2 screen, Vec2 scroll) {
    RawPointerEvent e;
    e.kind = kind;
    e.screen = screen;
    e.scroll = scroll;
    m_engine.GetInput().Push(e);
    m_engine.Tick(m_step);
}

void ScriptedPointer::Press(Vec2 position) {
    m_screen = ToScreen(position);
    // Set before Send, so code that runs inside the tick already sees IsPressed as true.
    m_pressed = true;
    Send(RawPointerKind::Down, m_screen);
}

void ScriptedPointer::MoveTo(Vec2 position) {
    m_screen = ToScreen(position);
    Send(RawPointerKind::Move, m_screen);
}

void ScriptedPointer::Release() {
    m_pressed = false;
    Send(RawPointerKind::Up, m_screen);
}

void ScriptedPointer::Tap(Vec2 position) {
    Press(position);
    Release();
}

void ScriptedPointer::Slide(Vec2 from, Vec2 to, int steps) {
    // Zero or negative counts become one move, which also keeps the division below from dividing
    // by zero.
    steps = std::max(steps, 1);
    Press(from);
    // Starts at 1 because Press already covers `from`; four steps land at 0.25, 0.5, 0.75 and 1.
    for (int i = 1; i <= steps; ++i)
        MoveTo(Vec2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
    Release();
}

void ScriptedPointer::Scroll(Vec2 position, Vec2 delta) {
    m_screen = ToScreen(position);
    Send(RawPointerKind::Scroll, m_screen, delta);
}

void ScriptedPointer::Back() {
    m_engine.GetInput().PressBack();
    m_engine.Tick(m_step);
}

} // namespace pv
