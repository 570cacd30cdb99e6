#pragma once
// The window the interface is shown in, as the platform backend reports it. The window size is in
// points, the unit pointer positions arrive in; the drawable size is in pixels, which a HiDPI window
// has more of. Canvases read both every frame.
//
//     Screen::SetSize({540, 960}, {1080, 1920}); // a window on a 2x display
//     float aspect = Screen::Width() / Screen::Height();
//
// Until a backend reports a size the screen is 1080 x 1920 points at one pixel per point.

#include "engine/base/Math.h"

#include <cstdint>

namespace pv {

class Screen {
public:
    // Negative or NaN sizes count as 0 (a minimised window).
    static void SetSize(Vec2 windowPoints, Vec2 drawablePixels);
    static void SetSize(Vec2 windowPoints) { SetSize(windowPoints, windowPoints); }

    static float Width();
    static float Height();
    static Vec2 Size();
    static Vec2 PixelSize();
    // Drawable pixels per window point on each axis; 1 while the window has no area.
    static Vec2 PixelRatio();
    // Changes on every SetSize that changes a value, so layouts can tell when to refresh.
    static std::uint64_t Version();
    // The window's pixels were lost (exposed after being covered, shown again): the next frame is
    // drawn whatever it holds. Counts every such report.
    static void Expose();
    static std::uint64_t Exposures();
};

} // namespace pv
