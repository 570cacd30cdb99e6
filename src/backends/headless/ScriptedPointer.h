#pragma once
// Drives the engine like a finger on the screen, for tests and automation:
//
//     ScriptedPointer finger;             // the current engine, one 1/60 s frame per step
//     finger.Tap(tile->WorldPosition().XY());
//     finger.Slide({0, -300}, {0, 300}, 12);
//     finger.Back();
//
// Positions are world (canvas) units unless screen units are asked for; they become window pixels
// through the inverse of the pointer router's screen-to-world mapping (a canvas installs an affine
// one), so a test names the place it sees in the scene. Every step pushes raw input into the engine
// and runs one frame, so the pointer events arrive the way the platform would deliver them.

#include "engine/base/Math.h"
#include "engine/ui/Input.h"

namespace pv {

class Engine;

class ScriptedPointer {
public:
    explicit ScriptedPointer(float frameStep = 1.0f / 60.0f);
    explicit ScriptedPointer(Engine& engine, float frameStep = 1.0f / 60.0f);

    // Positions given from now on are window pixels (true) or world units (false, the default).
    void UseScreenUnits(bool screen) { m_screenUnits = screen; }

    // Finger down, one frame.
    void Press(Vec2 position);
    // Finger moves while down (or hovers while up), one frame.
    void MoveTo(Vec2 position);
    // Finger up where it is, one frame.
    void Release();
    // Press, then release at the same place: down, a frame, up, a frame.
    void Tap(Vec2 position);
    // Press at `from`, `steps` moves in equal parts to `to` (one frame each), release there.
    void Slide(Vec2 from, Vec2 to, int steps = 10);
    // Wheel steps at a position, one frame.
    void Scroll(Vec2 position, Vec2 delta);
    // The platform's back key, one frame.
    void Back();

    bool IsPressed() const { return m_pressed; }
    // Where the finger is, in window pixels.
    Vec2 ScreenPosition() const { return m_screen; }
    // World units to window pixels through the router's current mapping.
    Vec2 WorldToScreen(Vec2 world) const;

private:
    Vec2 ToScreen(Vec2 position) const { return m_screenUnits ? position : WorldToScreen(position); }
    void Send(RawPointerKind kind, Vec2 screen, Vec2 scroll = {});

    Engine& m_engine;
    float m_step;
    bool m_screenUnits = false;
    bool m_pressed = false;
    Vec2 m_screen;
};

} // namespace pv
