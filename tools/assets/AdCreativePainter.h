#pragma once
// The house advertisements: portrait pictures that show off the game's own tile sets on its own
// backgrounds, for the stand-in advertising service. Each is one background with a cascade of
// one set's tiles climbing in value across it; the words are laid over them by the game in the
// player's language, so the pictures carry none.

#include "assets/AssetRecipes.h"
#include "assets/Canvas.h"
#include "platform/RgbaImage.h"

#include <cstdint>
#include <vector>

namespace pv::assets {

class AdCreativePainter {
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
    static constexpr int kQuality = 88;
    // How many creatives the catalogue makes.
    static constexpr int kCount = 4;

    AdCreativePainter(const TileSetRecipe& tiles, const BackgroundRecipe& background);

    RgbaImage Picture() const;
    std::vector<std::uint8_t> Jpeg() const;

private:
    Canvas Render() const;

    const TileSetRecipe& m_tiles;
    const BackgroundRecipe& m_background;
};

} // namespace pv::assets
