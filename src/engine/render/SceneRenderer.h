#pragma once
// Draws every root canvas (see ui/Canvas.h) through a Renderer: walks each canvas tree in draw order
// (parents before children, siblings in order), takes every graphic's mesh with its effects, moves it
// to window pixels through the canvas mapping, applies CanvasGroup alpha and RectMask2D clipping, and
// merges consecutive draws that share a texture and a clip rectangle into one draw call.
//
//     SceneRenderer scene(renderer);
//     scene.SetWhiteSprite(atlas.White());            // plain colours batch with atlas pictures
//     engine.SetFrameRenderer([&] { return scene.Render(); });   // once a frame, in the render step
//
// Frames are drawn on demand: Render builds the frame's draw calls and compares them with the last
// frame it drew (every vertex, index, texture and clip, the output size, the screen's version and the
// renderer's texture revision). A frame that would look the same is not drawn or presented, so no
// part of the game has to say that it changed anything: a moved node, a new colour or text, a window,
// a tween, a particle or a routine all show up as different geometry. Invalidate asks for the next
// frame to be drawn whatever it holds (the window was exposed and its pixels are gone).
//
// On a renderer that keeps the last frame's pixels (SDL's own rasteriser), a frame that differs only
// in some graphics redraws only where they were and are: the two frames' graphics are matched in
// draw order, and the boxes of those that changed, came or went make up to a few areas, each cleared
// and drawn again from every graphic that touches it, clipped to it. A new output size, screen
// version, exposure or texture revision, the first frame and Invalidate draw the whole frame, as
// does a change that covers most of it. A graphic the renderer cannot cut exactly at an area's edge
// (SDL rounds a scaled picture's texels anew where it is cut) widens the area to hold it whole.
//
// On a renderer that keeps a base (SDL's own rasteriser), a frame drawn whole also keeps the
// graphics it begins with, those the same as in the frame before, drawn in the base; while later
// frames begin with those graphics, each frame and area starts from a copy of the base and draws
// only the graphics after them. A window fading in over the board draws the board once, not every
// frame. Invalidate, another size, screen version or texture revision, or a change among those
// graphics empties the base.
//
// Everything under a canvas is clipped to the canvas's place in the window (the letter-box bars
// stay clear). Graphics wholly outside their clip or wholly transparent, and subtrees whose group
// alpha is 0, are skipped.
// A graphic whose picture is missing draws a magenta and grey checker, and the log says so once per
// picture name.

#include "engine/base/Math.h"
#include "engine/render/Sprite.h"
#include "platform/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pv {

class Canvas;
class Graphic;
class Node;

class SceneRenderer {
public:
    explicit SceneRenderer(Renderer& renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Graphics without a texture sample the middle of this sprite instead of drawing untextured.
    void SetWhiteSprite(std::shared_ptr<const Sprite> white) { m_white = std::move(white); }
    void SetClearColor(Rgba8 color) { m_clear = color; }

    // One whole frame: BeginFrame, every root canvas, EndFrame, unless it would show the same as the
    // last frame drawn; answers whether it drew. A window without area only clears.
    bool Render();
    // Draws the canvases into a frame begun elsewhere (always).
    void Draw();
    // The next Render draws, even when nothing changed.
    void Invalidate() { m_invalid = true; }
    // Off, every frame drawn is drawn whole (on by default; used where a renderer keeps frames).
    void SetPartialRedraw(bool on) { m_partial = on; }

    struct Stats {
        int drawCalls = 0;
        int graphics = 0; // graphics drawn
        int culled = 0;   // graphics skipped as wholly clipped or wholly transparent
        int vertices = 0;
        int triangles = 0;
        int areas = 0;            // areas redrawn in the last frame drawn; 0 when it was drawn whole
        long long areaPixels = 0; // the pixels those areas cover
        int baseItems = 0;        // graphics of the last frame drawn that came from the base
    };
    const Stats& LastFrame() const { return m_stats; }

private:
    // One graphic of a built frame: its ranges of the frame's vertex and index lists, and the pixels
    // it can touch (its corners' box a pixel wider each way, inside its clip).
    struct Item {
        TextureId texture = 0;
        PixelRect clip;
        PixelRect box;
        std::uint32_t call = 0; // the draw call it is part of
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    };
    struct Batch {
        TextureId texture = 0;
        PixelRect clip;
        std::vector<RenderVertex> vertices;
        std::vector<std::uint32_t> indices;
        std::vector<Item> items; // ranges in the batch's own lists until it is recorded
    };
    // One draw call of a built frame: ranges of the frame's vertex and index lists (indices count from
    // the call's first vertex).
    struct Call {
        TextureId texture = 0;
        PixelRect clip;
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        bool operator==(const Call&) const = default;
    };
    struct Frame {
        std::vector<Call> calls;
        std::vector<RenderVertex> vertices;
        std::vector<std::uint32_t> indices;
        std::vector<Item> items;
        PixelSize output;
        std::uint64_t screenVersion = 0;
        std::uint64_t exposures = 0;
        std::uint64_t textureRevision = 0;
        void Clear() {
            calls.clear();
            vertices.clear();
            indices.clear();
            items.clear();
        }
        bool SameAs(const Frame& o) const;
        // The whole window's look may differ: size, layout version, exposure or texture pixels.
        bool WholeChangedFrom(const Frame& o) const;
        bool SameItem(const Item& mine, const Frame& other, const Item& theirs) const;
        // Another output size, screen version or texture revision: a graphic with the same geometry
        // may look different.
        bool LooksOtherThan(const Frame& o) const;
        // How many graphics, from the first, are the same as those of `o`.
        std::size_t LeadingSameItems(const Frame& o) const;
    };
    void Build();
    // The areas that differ between the last frame drawn and the one built; false when the whole
    // frame is better drawn. The first `lead` graphics are the same in both.
    bool Damage(std::vector<PixelRect>& areas, std::size_t lead);
    // Grows the areas over every graphic of the built frame that crosses an area's edge and cannot be
    // cut there exactly.
    void GrowOverUncut(std::vector<PixelRect>& areas);
    // Draws the graphics of `frame` from `first` up to `end`, in their calls, leaving out those that
    // do not touch `area` when there is one.
    void IssueItems(const Frame& frame, std::size_t first, const PixelRect* area, std::size_t end = SIZE_MAX);
    // Draws the built frame's graphics from m_baseItems up to `items` into the base (cleared first
    // when it holds none), or drops the base when the renderer keeps none.
    void ExtendBase(std::size_t items);
    void Walk(Node& node, const Affine2D& parentToPixels, float alpha, PixelRect clip);
    void DrawGraphic(Graphic& graphic, const Affine2D& toPixels, float alpha, PixelRect clip);
    void Flush();
    TextureId Checker();

    Renderer& m_renderer;
    std::shared_ptr<const Sprite> m_white;
    Rgba8 m_clear{0, 0, 0, 255};
    TextureId m_checker = 0;
    std::set<std::string> m_reportedMissing;
    Batch m_batch;
    Stats m_stats;
    // Flush records into m_building (Render) or draws at once (Draw).
    bool m_recording = false;
    Frame m_building;
    Frame m_shown; // the last frame drawn
    bool m_invalid = true;
    bool m_partial = true;
    std::vector<PixelRect> m_areas;
    // The first graphics of m_shown held drawn in the renderer's base; 0: the base holds nothing.
    std::size_t m_baseItems = 0;
    std::vector<std::uint32_t> m_someIndices; // a call's indices less its graphics outside an area
    std::vector<signed char> m_cutsExactly;   // per call of the built frame: -1 not asked yet
};

} // namespace pv
