/*
 * Keeps the window's sizes and two counters in one state shared by the whole program. Readers poll
 * Version and Exposures and compare them with the values they last saw, instead of being called
 * back.
 */
#include "engine/ui/Screen.h"

namespace pv {
namespace {

struct State {
    Vec2 points{1080, 1920};
    Vec2 pixels{1080, 1920};
    std::uint64_t version = 1;
    std::uint64_t exposures = 0;
};

State& Get() {
    static State s;
    return s;
}

float NonNegative(float v) {
    return v > 0 ? v : 0;
} // NaN compares false too

} // namespace

void Screen::SetSize(Vec2 windowPoints, Vec2 drawablePixels) {
    State& s = Get();
    const Vec2 points{NonNegative(windowPoints.x), NonNegative(windowPoints.y)};
    const Vec2 pixels{NonNegative(drawablePixels.x), NonNegative(drawablePixels.y)};
    // A backend may report the same size repeatedly without making layouts refresh.
    if (points == s.points && pixels == s.pixels) return;
    s.points = points;
    s.pixels = pixels;
    ++s.version;
}

float Screen::Width() {
    return Get().points.x;
}
float Screen::Height() {
    return Get().points.y;
}
Vec2 Screen::Size() {
    return Get().points;
}
Vec2 Screen::PixelSize() {
    return Get().pixels;
}

Vec2 Screen::PixelRatio() {
    const State& s = Get();
    // 1080 pixels over 540 points give 2. A zero on either side gives 1, which avoids a division
    // by zero and a scale of zero.
    return {s.points.x > 0 && s.pixels.x > 0 ? s.pixels.x / s.points.x : 1,
            s.points.y > 0 && s.pixels.y > 0 ? s.pixels.y / s.points.y : 1};
}

std::uint64_t Screen::Version() {
    return Get().version;
}

void Screen::Expose() {
    ++Get().exposures;
}

std::uint64_t Screen::Exposures() {
    return Get().exposures;
}

} // namespace pv
