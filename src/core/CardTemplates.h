#pragma once
// The tile and layer templates of the board and the tray, by path. The look is plain for now: a
// rounded cream square with the number, a picture slot over it (empty until the tile art comes)
// and a dark layer shown while the tile is covered.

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
