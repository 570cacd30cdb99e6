#pragma once
// The tile and layer templates of the board and the tray, by path. A tile shows the picture of its
// value in the tile set in use, over a soft shadow of the same shape, and a darkening of that shape
// while it is covered. Without the asset catalogue (tests, tools) it is a cream square with its
// number and a dark square for the cover.

#include "engine/res/Templates.h"

#include <memory>

namespace pv {

class Font;

class CardTemplates {
public:
    static constexpr const char* CardPath = "Prefabs/Card";
    static constexpr const char* CardGroupPath = "Prefabs/CardGroup";
    // Display units of a tile, both ways.
    static constexpr float TileSize = 120.0f;

    // Registers both builders; the labels use `font` (without one they draw nothing).
    static void Register(Templates& templates, std::shared_ptr<Font> font = {});
};

} // namespace pv
