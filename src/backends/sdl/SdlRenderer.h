#pragma once
// The Renderer on SDL's 2-D renderer: triangle lists through SDL_RenderGeometry with straight-alpha
// blending, textures from RGBA8, clip rectangles, and read-back for screenshots. Two ways to make one:
//
//   auto screen = SdlRenderer::ForWindow(window, /*vsync=*/true);   // what the player sees
//   auto memory = SdlRenderer::Offscreen(1080, 1920);              // software raster, no display
//
// A window's back buffer is gone once it is presented, so a windowed renderer keeps a copy of a
// finished frame only while SetKeepFrames(true) is on; the offscreen one always can read back.

#include "platform/Renderer.h"

#include <SDL.h>

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace pv {

class SdlRenderer final : public Renderer {
public:
    // Null, with one log line, when SDL cannot make a renderer for the window.
    static std::unique_ptr<SdlRenderer> ForWindow(SDL_Window* window, bool vsync);
    // Null, with one log line, for a size of no pixels or when memory runs out.
    static std::unique_ptr<SdlRenderer> Offscreen(int width, int height);

    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    TextureId CreateTexture(int width, int height, const std::uint8_t* rgba) override;
    bool UpdateTexture(TextureId texture, PixelRect area, const std::uint8_t* rgba) override;
    void DestroyTexture(TextureId texture) override;

    void BeginFrame(Rgba8 clearColor) override;
    // SDL's own rasteriser draws into a surface that keeps its pixels between presents.
    bool KeepsLastFrame() const override { return m_software; }
    void BeginArea(Rgba8 clearColor, PixelRect area) override;
    // SDL's rasteriser draws a pair of triangles making an upright rectangle as a blit, and a scaled
    // blit cut by a clip starts from a texel rounded anew: such a draw is not cut exactly.
    bool ClipsExactly(const DrawCall& call) override;
    void Draw(const DrawCall& call) override;
    void EndFrame() override;
    // SDL's own rasteriser keeps its base as a target texture laid out like the window's pixels,
    // so draws blend into it as into the window.
    bool BeginBase(Rgba8 clearColor, bool fresh) override;
    void EndBase() override;
    void DrawBase() override;

    std::optional<RgbaImage> ReadPixels() override;
    PixelSize OutputSize() const override;
    std::uint64_t TextureRevision() const override { return m_textureRevision; }

    // Windowed only: copy each finished frame before presenting it, so ReadPixels can answer.
    void SetKeepFrames(bool keep) { m_keepFrames = keep; }
    // Answers false when the driver cannot change it (SDL's own rasteriser in a window: the game's
    // loop paces it instead).
    bool SetVSync(bool on);
    bool IsSoftware() const { return m_software; }
    // Pictures made wholly opaque are copied rather than blended where they are drawn at full
    // alpha (the same pixels, less work); off, every draw blends.
    void SetOpaqueCopies(bool on) { m_opaqueCopies = on; }
    // Draws made as copies so far.
    std::size_t OpaqueCopies() const { return m_copies; }
    // Of those, draws from a kept scaled copy.
    std::size_t ScaledCopiesDrawn() const { return m_scaledDrawn; }
    std::size_t TextureCount() const { return m_textures.size(); }
    // What the textures hold, at four bytes a pixel.
    std::size_t TextureBytes() const;

private:
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target, bool software);
    std::optional<RgbaImage> ReadBack() const;
    bool Upload(SDL_Texture* texture, const SDL_Rect* rect, int width, int height, const std::uint8_t* rgba);

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_target = nullptr; // offscreen only: the pixels the software renderer fills
    bool m_software = false;
    Uint32 m_textureFormat;
    Uint32 m_screenFormat; // the pixels of the window or offscreen surface drawn into
    SDL_Texture* m_base = nullptr;
    PixelSize m_baseSize;
    bool m_inBase = false;
    bool m_baseFailureLogged = false;
    std::optional<PixelRect> m_areaOutsideBase; // the area begun before BeginBase
    std::uint64_t m_textureRevision = 0;
    bool m_keepFrames = false;
    bool m_drawFailureLogged = false;
    bool m_opaqueCopies = true;
    std::size_t m_copies = 0;
    std::size_t m_scaledDrawn = 0;
    // The area a partial frame redraws (BeginArea); none while the whole frame is drawn.
    std::optional<PixelRect> m_area;
    std::optional<RgbaImage> m_keptFrame;
    struct TextureEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0; // as made: what texture coordinates count
        int rows = 0;              // rows it holds so far (fewer than height while it grows)
        bool opaque = false;       // made from pixels that are all of full alpha, never updated
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND; // as last set on the texture
    };
    // An opaque picture drawn whole at another size than its texels, as SDL's rasteriser scales it
    // inside `clip`: kept so later frames copy it (faster, and cut exactly by any area).
    struct ScaledCopy {
        TextureId texture = 0;
        SDL_Rect texels{}, to{}, clip{}; // what was asked
        SDL_Rect shown{};                // where the copy goes: `to` inside `clip`
        SDL_Texture* copy = nullptr;
    };
    // The texels and window rectangle of a draw that is one upright rectangle of an opaque picture
    // at full alpha and one colour, drawn at another size; false otherwise.
    bool ScaledRectangle(const DrawCall& call, const TextureEntry& entry, SDL_Rect& texels, SDL_Rect& to);
    // Draws it from its kept copy, making one when `make`; false when there is none to draw from.
    bool DrawScaledCopy(const DrawCall& call, TextureEntry& entry, bool make);
    void ForgetScaledCopies(TextureId texture);
    std::vector<ScaledCopy> m_scaledCopies;
    SDL_Rect m_lastScaledMiss{};
    TextureId m_lastScaledMissTexture = 0;
    SDL_Texture* MakeTexture(int width, int rows);
    void DrawGeometry(SDL_Texture* texture, const RenderVertex* v, std::size_t count,
                      std::span<const std::uint32_t> indices);
    // A turned picture: a parallelogram of one colour, its texture mapped without bending. (s, t) of
    // a point p is (sx, sy) . (p - corner) and (tx, ty) . (p - corner).
    struct Quad {
        float x0 = 0, y0 = 0, sx = 0, sy = 0, tx = 0, ty = 0;
        float u0 = 0, v0 = 0, du1 = 0, dv1 = 0, du2 = 0, dv2 = 0;
        Rgba8 color;
        PixelRect box;
    };
    // The corners, in turn, of the quad triangles `a` and `b` (three indices each) make when they
    // share an edge.
    static bool PairCorners(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t corners[4]);
    // Whether they make an upright rectangle of one colour that samples one opaque white texel
    // everywhere (a dimmer, a bar: plain colours share the atlas), and where, in whole pixels.
    static bool PlainRectangle(const RenderVertex* snapped, const RenderVertex* laid, const std::uint32_t* a,
                               const std::uint32_t* b, const TextureEntry& entry, SDL_Rect& rect);
    // Whether triangles `a` and `b` (three indices each) make a turned picture, and which.
    static bool TurnedQuad(const RenderVertex* v, const std::uint32_t* a, const std::uint32_t* b, Quad& quad);
    // Draws the call's turned pictures itself and the rest through SDL, in order; false (nothing
    // drawn) when it has none or the target is not one this can write.
    bool DrawTurnedQuads(const DrawCall& call, const RenderVertex* v, TextureEntry& entry,
                         const std::optional<PixelRect>& clip);
    // Blends a turned picture into `target`, whose first pixel is the window's (originX, originY),
    // inside `bounds` (window pixels).
    void BlendQuad(const Quad& quad, TextureEntry& entry, SDL_Surface& target, int originX, int originY,
                   PixelRect bounds);
    void BlendQuadIntoBase(const Quad& quad, TextureEntry& entry, PixelRect bounds);
    std::vector<std::uint32_t> m_underQuad; // the base's pixels under a turned picture
    std::vector<std::uint32_t> m_pendingIndices;
    SDL_Window* m_window = nullptr; // windowed only: its surface is what SDL's rasteriser draws into
    bool Grow(TextureEntry& entry, int rowsNeeded);
    // Snaps a draw's corners and texture coordinates for SDL's own rasteriser (see the definition).
    const RenderVertex* SnapForSoftware(std::span<const RenderVertex> vertices, const TextureEntry* entry);
    // The vertices of a draw as handed to SDL when they differ from the caller's.
    std::vector<RenderVertex> m_snapped;
    std::unordered_map<TextureId, TextureEntry> m_textures;
    TextureId m_nextTexture = 1;
};

} // namespace pv
