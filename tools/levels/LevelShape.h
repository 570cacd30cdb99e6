#pragma once
// The outlines the level generator stacks tiles into: a diamond, a heart, a plum blossom, a bridge
// and the rest. Each outline is a test "is this point inside?" over a box of -1..1 on both axes,
// asked once per layer with that layer's height in the stack, so an outline can change as it
// rises (a blossom keeps only its heart on top, a bridge only its deck). Every outline is the same
// on both sides of the vertical axis; the generator relies on it for mirrored layers.

#include <string_view>
#include <vector>

namespace pv::levels {

struct LevelShape {
    std::string_view Name;
    // Height of the outline's box over its width.
    float Aspect = 1.0f;
    // How much smaller the top layer is than the bottom one (0 keeps every layer the full size).
    float Shrink = 0.5f;
    // Rows laid like bricks, every other one shifted by half a tile: rounder edges for round
    // outlines.
    bool Brick = false;
    // `u` across and `v` upwards, both -1..1 over the box; `t` is the layer's height in the stack,
    // 0 for the bottom layer and 1 for the top one. Must answer the same for `u` and `-u`.
    bool (*Inside)(float u, float v, float t) = nullptr;
};

// Every outline.
const std::vector<LevelShape>& LevelShapes();

// The outline of that name, or null.
const LevelShape* FindLevelShape(std::string_view name);

} // namespace pv::levels
