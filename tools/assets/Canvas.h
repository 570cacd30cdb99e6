#pragma once
// A picture being painted: premultiplied RGBA in floats. Painters describe a picture as a shader, a
// function from a point to the colour there, and the canvas samples it on a grid of n x n points
// per pixel (supersampling) so that fine inner details and the corners of combined shapes stay
// smooth as well as the plain edges.
//
//     Canvas canvas(240, 240);
//     canvas.Render([&](Vec2 p, float px) { Paint out; out.Over(red, Coverage(Circle(p - c, 90), px)); return
//     out; }); RgbaImage image = canvas.ToRgba();

#include "engine/base/Math.h"
#include "platform/RgbaImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pv::assets {

// One premultiplied colour; layers are stacked on it from the bottom up.
struct Paint {
    float r = 0, g = 0, b = 0, a = 0;

    // Puts colour c (straight alpha) over what is there, on `coverage` of the sample.
    void Over(Color c, float coverage = 1.0f) {
        const float k = c.a * coverage;
        if (k <= 0.0f) return;
        r = c.r * k + r * (1.0f - k);
        g = c.g * k + g * (1.0f - k);
        b = c.b * k + b * (1.0f - k);
        a = k + a * (1.0f - k);
    }
    // Puts another premultiplied paint over this one.
    void Over(const Paint& p) {
        r = p.r + r * (1.0f - p.a);
        g = p.g + g * (1.0f - p.a);
        b = p.b + b * (1.0f - p.a);
        a = p.a + a * (1.0f - p.a);
    }
    // Keeps only `keep` of the paint (a mask).
    void Scale(float keep) { r *= keep, g *= keep, b *= keep, a *= keep; }
};

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Puts shade(point, sampleSize) over every pixel of the canvas. Points are in pixels, y downwards;
    // sampleSize is the width of one sample in pixels, for Coverage().
    //
    // Painting every sample of every pixel would be slow for no gain in the smooth parts, so the shader
    // is first sampled on every other pixel; a 2 x 2 cell whose corners are close and whose middle
    // pixel lies within a fraction of an 8-bit step of their blend is filled in from them, any other
    // cell is sampled pixel by pixel. Then, with
    // samples > 1, each pixel that differs visibly from a neighbour (edges, fine details) is sampled
    // again on a samples x samples grid and averaged: full supersampling where it shows, at a
    // fraction of its cost. Shapes narrower than two pixels would slip between the first samples;
    // the painters draw none.
    template <class Shade> void Render(Shade&& shade, int samples = 2) {
        const int w = m_width, h = m_height;
        const auto centre = [&](int x, int y) {
            return shade(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, 1.0f);
        };
        // Every other pixel, and the last row and column.
        const int cw = w / 2 + 1, ch = h / 2 + 1;
        const auto coarseX = [w](int i) { return std::min(2 * i, w - 1); };
        const auto coarseY = [h](int j) { return std::min(2 * j, h - 1); };
        std::vector<Paint> coarse(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch));
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i)
                coarse[Index(i, j, cw)] = centre(coarseX(i), coarseY(j));
        std::vector<Paint> once(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int j = 0; j + 1 < ch; ++j) {
            for (int i = 0; i + 1 < cw; ++i) {
                const int xa = coarseX(i), xb = coarseX(i + 1), ya = coarseY(j), yb = coarseY(j + 1);
                const Paint& a = coarse[Index(i, j, cw)];
                const Paint& b = coarse[Index(i + 1, j, cw)];
                const Paint& c = coarse[Index(i, j + 1, cw)];
                const Paint& d = coarse[Index(i + 1, j + 1, cw)];
                const int xm = std::min(xa + 1, xb), ym = std::min(ya + 1, yb);
                const Paint middle = centre(xm, ym);
                const auto at = [&](int x, int y) {
                    return Blend(a, b, c, d,
                                 xb > xa ? static_cast<float>(x - xa) / static_cast<float>(xb - xa) : 0.0f,
                                 yb > ya ? static_cast<float>(y - ya) / static_cast<float>(yb - ya) : 0.0f);
                };
                const bool smooth =
                    Near(a, b) && Near(a, c) && Near(b, d) && Near(c, d) && Close(middle, at(xm, ym));
                for (int y = ya; y <= yb; ++y) {
                    for (int x = xa; x <= xb; ++x) {
                        Paint& out = once[Index(x, y, w)];
                        if (x == xa && y == ya)
                            out = a;
                        else if (x == xb && y == ya)
                            out = b;
                        else if (x == xa && y == yb)
                            out = c;
                        else if (x == xb && y == yb)
                            out = d;
                        else if (x == xm && y == ym)
                            out = middle;
                        else
                            out = smooth ? at(x, y) : centre(x, y);
                    }
                }
            }
        }
        const float step = 1.0f / static_cast<float>(samples);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Paint result = once[Index(x, y, w)];
                if (samples > 1 && IsEdge(once, x, y, w, h)) {
                    Paint sum;
                    for (int sy = 0; sy < samples; ++sy)
                        for (int sx = 0; sx < samples; ++sx) {
                            const Paint s =
                                shade(Vec2{static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * step,
                                           static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * step},
                                      step);
                            sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
                        }
                    sum.Scale(step * step);
                    result = sum;
                }
                At(x, y).Over(result);
            }
        }
    }

    Paint& At(int x, int y) {
        return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                        static_cast<std::size_t>(x)];
    }
    const Paint& At(int x, int y) const {
        return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                        static_cast<std::size_t>(x)];
    }

    // Straight-alpha 8-bit pixels, rounded to nearest.
    RgbaImage ToRgba() const;
    // Opaque 8-bit RGB over `matte`, with a faint fixed dither so long soft gradients do not band.
    std::vector<std::uint8_t> ToRgb(Color matte, std::uint64_t ditherSeed) const;

private:
    static std::size_t Index(int x, int y, int w) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
    }
    // Whether the pixel differs from one of its eight neighbours by more than two 8-bit steps in any
    // channel: anything smoother than that gains nothing from a second look.
    static bool IsEdge(const std::vector<Paint>& once, int x, int y, int w, int h);
    // Within 3/4 of an 8-bit step in every channel; Near: within 8 steps.
    static bool Close(const Paint& a, const Paint& b) { return Within(a, b, 0.75f / 255.0f); }
    static bool Near(const Paint& a, const Paint& b) { return Within(a, b, 8.0f / 255.0f); }
    static bool Within(const Paint& a, const Paint& b, float limit);
    static Paint Blend(const Paint& a, const Paint& b, const Paint& c, const Paint& d, float tx, float ty);

    int m_width;
    int m_height;
    std::vector<Paint> m_pixels;
};

} // namespace pv::assets
