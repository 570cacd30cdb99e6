#pragma once
// The tile pictures: one set's shape and palette, one value's colour and number. A tile is drawn
// in a 240 x 240 pixel space, with its soft shadow inside the picture, a highlight, and the number
// in the game's own heavy lettering with an outline; it is rendered at the size the game packs it
// at (kFacePixels: tiles are shown about 114 units wide on the 1080-unit screen), sampled finely
// enough that the smaller picture keeps every edge clean.
//
// Values 1 to 17 climb the set's colour ramp from cool and pale to hot and saturated; from 1024 on a
// fine inner ring and from 16K on a golden ring with sparkles mark the big tiles.

#include "assets/AssetRecipes.h"
#include "assets/Canvas.h"
#include "assets/StrokeFont.h"

#include <optional>

namespace pv::assets {

class TilePainter {
public:
    static constexpr int kSize = 240;
    // What the game's atlas holds a tile face at; the pictures are written at that size.
    static constexpr int kFacePixels = 128;
    static constexpr int kValues = 17;

    TilePainter(const TileSetRecipe& set, int value);

    // The colour at p (tile pixels, y down) for a sample of size px; usable inside other pictures
    // (the tile-set previews) by mapping their points into tile space.
    Paint Shade(Vec2 p, float px) const;
    // The tile at `size` x `size` pixels.
    RgbaImage Picture(int size = kFacePixels) const;

    // The set's preview for the theme list: four of its tiles (2, 8, 64, 1024) in a 2 x 2 grid, 256 px.
    static RgbaImage Preview(const TileSetRecipe& set);
    // The veil laid over a covered tile: the set's outline in translucent dark, as big as the tile.
    static RgbaImage Mask(TileShape shape, int size = kFacePixels);

    // Signed distance to the set's tile outline, centred on the origin, in tile pixels.
    static float Outline(TileShape shape, Vec2 p);

private:
    float Body(Vec2 q) const { return Outline(m_set.shape, q); }
    void Decorate(Paint& out, Vec2 q, float d, float px) const;
    void StemAndLeaf(Paint& out, Vec2 q, float px) const;

    const TileSetRecipe& m_set;
    int m_value;
    Color m_base, m_top, m_bottom, m_rim, m_shadow, m_ink, m_fillTop, m_fillBottom;
    Color m_stem, m_stemEdge, m_leafEdge, m_leafLight, m_leafDark; // the plum's stem and leaf
    std::optional<StrokeLabel> m_label;
};

} // namespace pv::assets
