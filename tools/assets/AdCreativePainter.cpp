#include "assets/AdCreativePainter.h"

#include "assets/BackgroundPainter.h"
#include "assets/Canvas.h"
#include "assets/JpegWriter.h"
#include "assets/TilePainter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pv::assets {
namespace {

// Where the tiles sit (centre in creative pixels), how big they are, and their value: a loose
// cascade from small pale tiles at the top left to one big hot tile in the lower middle, leaving
// the bottom fifth calm for the caption.
struct Placement {
    Vec2 centre;
    float size;
    int value;
};
constexpr std::array<Placement, 7> kCascade{{
    {{112, 170}, 104, 1},
    {{226, 236}, 112, 2},
    {{350, 196}, 118, 3},
    {{440, 318}, 126, 5},
    {{138, 392}, 136, 6},
    {{300, 430}, 150, 8},
    {{270, 612}, 230, 11},
}};

} // namespace

AdCreativePainter::AdCreativePainter(const TileSetRecipe& tiles, const BackgroundRecipe& background)
    : m_tiles(tiles), m_background(background) {}

Canvas AdCreativePainter::Render() const {
    const BackgroundPainter background(m_background);
    std::vector<TilePainter> tiles;
    tiles.reserve(kCascade.size());
    for (const Placement& place : kCascade)
        tiles.emplace_back(m_tiles, place.value);
    const float toBackground = static_cast<float>(BackgroundPainter::kWidth) / kWidth;
    Canvas canvas(kWidth, kHeight);
    canvas.Render(
        [&](Vec2 p, float px) {
            Paint out = background.Shade(p * toBackground, px * toBackground);
            // A gentle darkening towards the bottom, where the caption is laid.
            const float shade = std::clamp((p.y - kHeight * 0.62f) / (kHeight * 0.38f), 0.0f, 1.0f);
            out.Over(Color{0.10f, 0.05f, 0.16f, 0.55f * shade * shade});
            for (std::size_t i = 0; i < kCascade.size(); ++i) {
                const Placement& place = kCascade[i];
                const float scale = static_cast<float>(TilePainter::kSize) / place.size;
                const Vec2 local =
                    (p - place.centre) * scale + Vec2{TilePainter::kSize * 0.5f, TilePainter::kSize * 0.5f};
                if (local.x < 0 || local.y < 0 || local.x >= TilePainter::kSize ||
                    local.y >= TilePainter::kSize)
                    continue;
                out.Over(tiles[i].Shade(local, px * scale));
            }
            return out;
        },
        2);
    return canvas;
}

RgbaImage AdCreativePainter::Picture() const {
    return Render().ToRgba();
}

std::vector<std::uint8_t> AdCreativePainter::Jpeg() const {
    return JpegWriter::Encode(Render().ToRgb(Color::White(), m_background.seed), kWidth, kHeight, kQuality);
}

} // namespace pv::assets
