#pragma once
// The game screen's backgrounds: portrait 1080 x 1920 JPEGs of soft skies with one gentle motif each
// (orchard hills, bokeh, waves, plum blossom, dunes, sun rays). They stay calm in the middle of the
// screen, where the board lies, and keep their detail towards the top and the bottom.

#include "assets/AssetRecipes.h"
#include "assets/Canvas.h"

#include <cstdint>
#include <vector>

namespace pv::assets {

class BackgroundPainter {
public:
    static constexpr int kWidth = 1080;
    static constexpr int kHeight = 1920;
    static constexpr int kQuality = 90;

    explicit BackgroundPainter(const BackgroundRecipe& recipe);

    Paint Shade(Vec2 p, float px) const;
    Canvas Render() const;
    std::vector<std::uint8_t> Jpeg() const;

private:
    struct Blob {
        Vec2 centre;
        float radius = 0, softness = 0, alpha = 1;
        Color colour;
        int group = 0;  // a tree's ridge, a cloud's cluster, 1 for a blossom and 0 for a loose petal
        float turn = 0; // radians
        Color light, dark;
    };
    struct Ridge {
        float base;
        float amp[3], wave[3], phase[3];
        Color colour, light, dark;
    };

    static Blob MakeBlob(Vec2 centre, float radius, Color colour);
    float RidgeHeight(const Ridge& r, float x) const;
    // The ridge's height at x from the table made once per column, and its slope there.
    float Height(std::size_t ridge, float x) const;
    float Slope(std::size_t ridge, float x) const {
        return 0.5f * (Height(ridge, x + 1) - Height(ridge, x - 1));
    }
    Color Sky(Vec2 p) const;
    void Hills(Paint& out, Vec2 p, float px) const;
    void Waves(Paint& out, Vec2 p, float px) const;
    void Dunes(Paint& out, Vec2 p, float px) const;
    void Rays(Paint& out, Vec2 p, float px) const;
    void Flowers(Paint& out, Vec2 p, float px) const;
    void Blobs(Paint& out, Vec2 p, float px) const;

    const BackgroundRecipe& m_recipe;
    std::vector<Color> m_sky; // one colour per row, and one past the bottom
    Color m_sun, m_cloud, m_fruit;
    std::vector<Ridge> m_ridges;
    std::vector<std::vector<float>> m_heights; // per ridge, at x = -2.5 .. W + 2.5 in steps of 1
    struct Cluster {
        std::size_t first = 0, last = 0; // puffs [first, last) of m_blobs
        Vec2 min, max;
    };
    std::vector<Cluster> m_clouds;
    std::vector<Blob> m_blobs; // bokeh discs, clouds, trees
    std::vector<Blob> m_flowers;
};

} // namespace pv::assets
