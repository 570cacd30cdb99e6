#pragma once
// Draws the frame. The engine hands over finished triangle lists in window pixels; the backend only
// rasterises them, so every backend (window, offscreen, recording) sees the same geometry.
//
// Coordinates are window pixels with the origin at the top-left corner, y down, as OutputSize reports
// them. Blending is ordinary "source over" with straight alpha: the vertex colour multiplies the
// texel, then the result is blended by its alpha. A frame is BeginFrame, any number of Draw calls in
// back-to-front order, EndFrame (which presents it). Textures live until DestroyTexture; uploading
// and drawing happen on the main thread only.

#include "platform/RgbaImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace pv {

// 0 is "no texture": a draw with it uses the vertex colours alone.
using TextureId = std::uint32_t;

struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;

    constexpr bool operator==(const Rgba8&) const = default;
    // From 0..1 channels, clamped and rounded to nearest.
    static constexpr Rgba8 FromFloats(float red, float green, float blue, float alpha) {
        return {Channel(red), Channel(green), Channel(blue), Channel(alpha)};
    }
    static constexpr std::uint8_t Channel(float v) {
        return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : static_cast<int>(v * 255.0f + 0.5f));
    }
};

// Laid out like the vertices most 2-D APIs take (x, y, RGBA8 colour, u, v), so a backend can hand
// an array of them over without copying.
struct RenderVertex {
    float x = 0, y = 0; // window pixels
    Rgba8 color;
    float u = 0, v = 0; // 0..1 across the texture, v down
};
static_assert(sizeof(RenderVertex) == 20, "vertices are handed to backends as they are");

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0; // window pixels, top-left corner
    constexpr bool operator==(const PixelRect&) const = default;
    constexpr bool Empty() const { return width <= 0 || height <= 0; }
};

// What two rectangles share; empty (at the nearer corner) when they do not meet.
constexpr PixelRect Intersection(PixelRect a, PixelRect b) {
    const int x0 = a.x > b.x ? a.x : b.x, y0 = a.y > b.y ? a.y : b.y;
    const int ax1 = a.x + a.width, bx1 = b.x + b.width, ay1 = a.y + a.height, by1 = b.y + b.height;
    const int x1 = ax1 < bx1 ? ax1 : bx1, y1 = ay1 < by1 ? ay1 : by1;
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

struct PixelSize {
    int width = 0, height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

// One indexed triangle list: every three indices make a triangle.
struct DrawCall {
    std::span<const RenderVertex> vertices;
    std::span<const std::uint32_t> indices;
    TextureId texture = 0;
    std::optional<PixelRect> clip; // nothing is drawn outside it
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // A texture of `width` x `height` pixels from tightly packed RGBA8 rows (top row first); null
    // pixels give a transparent texture to fill later. Answers 0 when the texture cannot be made.
    virtual TextureId CreateTexture(int width, int height, const std::uint8_t* rgba) = 0;
    // Replaces a rectangle of an existing texture (glyph and sprite atlases grow this way). Answers
    // false, changing nothing, for an unknown texture or a rectangle outside it.
    virtual bool UpdateTexture(TextureId texture, PixelRect area, const std::uint8_t* rgba) = 0;
    // Unknown or 0: no-op.
    virtual void DestroyTexture(TextureId texture) = 0;

    virtual void BeginFrame(Rgba8 clearColor) = 0;
    // Whether the last frame's pixels stay in the target until they are drawn over (a software
    // raster target keeps them; a GPU's back buffers do not), so a frame may redraw only a part.
    virtual bool KeepsLastFrame() const { return false; }
    // Instead of BeginFrame, on a renderer that keeps the last frame: clears `area` alone, and the
    // draws that follow show only inside it. Called again for the next area of the same frame; the
    // rest of the window keeps the last frame's pixels.
    virtual void BeginArea(Rgba8 clearColor, PixelRect area) {
        (void)area;
        BeginFrame(clearColor);
    }
    // A base: a picture of the window's size that a frame's first graphics are drawn into once, so
    // later frames that begin with the same graphics (a board under a window that fades in) start
    // from a copy of it instead of drawing them again. BeginBase sends the draws that follow into it,
    // cleared to `clearColor` first when `fresh`, else on top of what it holds; false when this
    // renderer keeps none (the frame is drawn as usual). EndBase sends them back to the frame or
    // area begun before.
    virtual bool BeginBase(Rgba8 clearColor, bool fresh) {
        (void)clearColor;
        (void)fresh;
        return false;
    }
    virtual void EndBase() {}
    // Puts the base's pixels over the whole frame, or the area begun (BeginArea), replacing what
    // is there. Its pixels are those the same draws give on the window itself.
    virtual void DrawBase() {}
    // Whether `call` drawn clipped gives inside the clip the very pixels it gives unclipped (a
    // rasteriser that rounds a scaled picture's texels anew where it is cut does not), so a partial
    // frame may cut it at an area's edge.
    virtual bool ClipsExactly(const DrawCall& call) {
        (void)call;
        return true;
    }
    // Draws at once on top of what is there. Indices outside the vertex list, an index count that is
    // not a multiple of three or an unknown texture make the call draw nothing.
    virtual void Draw(const DrawCall& call) = 0;
    // Finishes the frame and shows it.
    virtual void EndFrame() = 0;

    // The last finished frame as RGBA8 (for screenshots), or none when the backend cannot read back.
    virtual std::optional<RgbaImage> ReadPixels() = 0;
    // The drawable size in pixels (HiDPI windows report more pixels than points).
    virtual PixelSize OutputSize() const = 0;
    // Grows whenever the pixels of an existing texture change (UpdateTexture), so a frame drawn from
    // the same geometry can tell that it would look different.
    virtual std::uint64_t TextureRevision() const { return 0; }
};

} // namespace pv
