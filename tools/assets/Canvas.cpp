/*
 * Holds the canvas's storage, the helpers Render uses to compare and blend samples, and the two
 * exports to 8-bit pixels. Paint is kept premultiplied, row by row from the top, so ToRgba has to
 * divide the alpha out while ToRgb only adds the matte.
 */
#include "assets/Canvas.h"

#include "assets/NoiseHash.h"

#include <algorithm>
#include <cmath>

namespace pv::assets {
namespace {

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

bool Canvas::IsEdge(const std::vector<Paint>& once, int x, int y, int w, int h) {
    // A ramp, however steep, has no bend: only where the colour bends sharply (an edge, a thin line)
    // does a pixel's centre misrepresent its area.
    constexpr float kLimit = 3.0f / 255.0f;
    const Paint& c = once[Index(x, y, w)];
    // Compares two opposite neighbours with the pixel between them: 0.2, 0.3, 0.4 gives 0, while
    // 0, 0, 1 gives 1. At a border the clamp replaces the outer neighbour with one inside the
    // picture.
    const auto bends = [&](int dx, int dy) {
        const int ax = std::clamp(x - dx, 0, w - 1), ay = std::clamp(y - dy, 0, h - 1);
        const int bx = std::clamp(x + dx, 0, w - 1), by = std::clamp(y + dy, 0, h - 1);
        const Paint& a = once[Index(ax, ay, w)];
        const Paint& b = once[Index(bx, by, w)];
        return std::fabs(a.r + b.r - 2 * c.r) > kLimit || std::fabs(a.g + b.g - 2 * c.g) > kLimit ||
               std::fabs(a.b + b.b - 2 * c.b) > kLimit || std::fabs(a.a + b.a - 2 * c.a) > kLimit;
    };
    // Four opposite pairs cover all eight neighbours.
    return bends(1, 0) || bends(0, 1) || bends(1, 1) || bends(1, -1);
}

bool Canvas::Within(const Paint& a, const Paint& b, float limit) {
    return std::fabs(a.r - b.r) <= limit && std::fabs(a.g - b.g) <= limit && std::fabs(a.b - b.b) <= limit &&
           std::fabs(a.a - b.a) <= limit;
}

// a and b are the top corners, c and d the bottom ones; tx runs rightwards and ty downwards, both
// from 0 to 1.
Paint Canvas::Blend(const Paint& a, const Paint& b, const Paint& c, const Paint& d, float tx, float ty) {
    const auto mix = [&](float pa, float pb, float pc, float pd) {
        const float top = pa + (pb - pa) * tx, bottom = pc + (pd - pc) * tx;
        return top + (bottom - top) * ty;
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
            mix(a.a, b.a, c.a, d.a)};
}

Canvas::Canvas(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height)) {}

RgbaImage Canvas::ToRgba() const {
    RgbaImage image;
    image.width = m_width;
    image.height = m_height;
    image.pixels.resize(m_pixels.size() * 4u);
    std::uint8_t* out = image.pixels.data();
    for (const Paint& p : m_pixels) {
        const float a = std::clamp(p.a, 0.0f, 1.0f);
        // Nearly clear pixels become black with no division by zero. A red of 0.25 at alpha 0.5
        // returns to 0.5, stored as 128.
        const float inv = a > 1e-6f ? 1.0f / a : 0.0f;
        *out++ = ToByte(p.r * inv);
        *out++ = ToByte(p.g * inv);
        *out++ = ToByte(p.b * inv);
        *out++ = ToByte(a);
    }
    return image;
}

std::vector<std::uint8_t> Canvas::ToRgb(Color matte, std::uint64_t ditherSeed) const {
    std::vector<std::uint8_t> rgb(m_pixels.size() * 3u);
    std::uint8_t* out = rgb.data();
    std::uint64_t index = 0;
    for (const Paint& p : m_pixels) {
        const float keep = 1.0f - std::clamp(p.a, 0.0f, 1.0f);
        // Triangular noise of one step either side hides the 8-bit steps of a soft gradient.
        const float dither =
            (Hash01(ditherSeed, index) + Hash01(ditherSeed ^ 0x9e37u, index) - 1.0f) / 255.0f;
        // One dither value serves all three channels of a pixel, so the noise shifts brightness
        // and not hue.
        ++index;
        *out++ = ToByte(p.r + matte.r * keep + dither);
        *out++ = ToByte(p.g + matte.g * keep + dither);
        *out++ = ToByte(p.b + matte.b * keep + dither);
    }
    return rgb;
}

} // namespace pv::assets
