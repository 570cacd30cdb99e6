/*
 * Paints one portrait background from a recipe. The constructor makes the random choices from the
 * recipe's seed and stores the motif as ridges, blobs or flowers, then turns the costly parts into
 * tables and ready-made tones. Shade reads that stored state to colour a single point: sky first,
 * then the one motif, then a vignette. Render runs Shade over a Canvas, and Jpeg encodes the
 * result. The recipe is held by reference, not copied, so it must outlive the painter.
 */
#include "assets/BackgroundPainter.h"

#include "assets/JpegWriter.h"
#include "assets/NoiseHash.h"
#include "assets/Sdf.h"

#include <cmath>

namespace pv::assets {
namespace {

using namespace sdf;

constexpr float W = static_cast<float>(BackgroundPainter::kWidth);
constexpr float H = static_cast<float>(BackgroundPainter::kHeight);

// How much of a motif may show at height y: full at the top and bottom, faint where the board is.
float AwayFromBoard(float y) {
    // This is 0 on the middle row and 1 at the top and bottom edges. With H = 1920 the motif stays
    // at a quarter strength within 240 px of the middle (y 720 to 1200) and is full beyond 672 px.
    const float fromMiddle = std::fabs(y - H * 0.5f) / (H * 0.5f);
    return 0.25f + 0.75f * Smoothstep(0.25f, 0.7f, fromMiddle);
}

// Wraps round when a motif asks for more accents than the recipe has: with three accents, index 3
// gives the first again. The list must not be empty, since its size is the divisor.
Color Accent(const BackgroundRecipe& r, std::size_t i) {
    return r.accents[i % r.accents.size()];
}

void SoftGlow(Paint& out, Vec2 p, Vec2 centre, float radius, Color c) {
    // t falls from 1 at the centre to 0 at the radius, and the cubic flattens both ends so that no
    // ring shows. Halfway out the coverage is 0.5, at three quarters about 0.16; beyond the radius
    // it is 0 and Over leaves the paint alone.
    const float t = Clamp01(1.0f - Length(p - centre) / radius);
    out.Over(c, t * t * (3.0f - 2.0f * t));
}

} // namespace

// Leaves light and dark unset; the constructor fills them in its last loops, after all shapes are
// in their lists.
BackgroundPainter::Blob BackgroundPainter::MakeBlob(Vec2 centre, float radius, Color colour) {
    Blob b;
    b.centre = centre;
    b.radius = radius;
    b.colour = colour;
    return b;
}

BackgroundPainter::BackgroundPainter(const BackgroundRecipe& recipe) : m_recipe(recipe) {
    // All placement comes from this one sequence, so the order of the draws is part of the
    // picture: a draw added, removed or moved shifts every later one for the same seed.
    HashSequence rnd(recipe.seed * 7919u + 17u);
    const auto ridge = [&](float base, float a0, float a1, float a2, Color c) {
        Ridge r{};
        r.base = base;
        const float amps[3] = {a0, a1, a2};
        // A braced list is evaluated left to right, which keeps these three draws in a fixed
        // order; function arguments would not promise that.
        const float waves[3] = {rnd.Range(1300, 1900), rnd.Range(600, 900), rnd.Range(260, 380)};
        for (int i = 0; i < 3; ++i) {
            r.amp[i] = amps[i];
            // Stored already divided by a full turn, so RidgeHeight can use x / wave directly as
            // an angle. A wavelength of 1300 px is kept as about 206.9.
            r.wave[i] = waves[i] / (2.0f * kPi);
            r.phase[i] = rnd.Range(0, 2.0f * kPi);
        }
        r.colour = c;
        m_ridges.push_back(r);
    };
    switch (recipe.motif) {
    case BackgroundMotif::Hills: {
        // Bases grow downwards, from the farthest ridge to the nearest. The painting loops rely on
        // this order to lay near ridges over far ones.
        const float bases[4] = {1300, 1450, 1600, 1760};
        for (std::size_t i = 0; i < 4; ++i)
            ridge(bases[i], 70.0f - 8.0f * static_cast<float>(i), 30, 10, Accent(recipe, i));
        // Round orchard trees along the second and third ridges.
        for (std::size_t layer = 1; layer <= 2; ++layer) {
            const int count = layer == 1 ? 9 : 5;
            for (int k = 0; k < count; ++k) {
                // Each tree has its own slot and stays off the slot's outer fifths, which spreads
                // the trees evenly. With nine trees a slot is 120 px wide, so tree 2 lands between
                // x = 264 and 336.
                const float x =
                    (static_cast<float>(k) + rnd.Range(0.2f, 0.8f)) * W / static_cast<float>(count);
                const float radius = (layer == 1 ? 30.0f : 46.0f) * rnd.Range(0.85f, 1.15f);
                // Works from the sines themselves because m_heights is not filled until after the
                // switch.
                const float top = RidgeHeight(m_ridges[layer], x);
                // The centre lies 1.25 radii above the crest while Hills draws the trunk 1.6 radii
                // down, so the foot sinks below the crest and the ridge covers it. For a radius of
                // 30 that hides about 10 px.
                Blob tree =
                    MakeBlob({x, top - radius * 1.25f}, radius, Tone(Accent(recipe, layer + 1), -0.05f));
                tree.group = static_cast<int>(layer);
                m_blobs.push_back(tree);
            }
        }
        break;
    }
    case BackgroundMotif::Waves: {
        const float bases[4] = {1240, 1400, 1560, 1730};
        for (std::size_t i = 0; i < 4; ++i)
            ridge(bases[i], 26, 14, 5, Accent(recipe, i));
        break;
    }
    case BackgroundMotif::Dunes: {
        const float bases[4] = {1320, 1480, 1630, 1790};
        for (std::size_t i = 0; i < 4; ++i)
            ridge(bases[i], 90.0f - 12.0f * static_cast<float>(i), 22, 0, Accent(recipe, i));
        break;
    }
    case BackgroundMotif::Bokeh: {
        for (int i = 0; i < 38; ++i) {
            const float radius = rnd.Range(28, 150);
            // Most discs gather towards the top and the bottom.
            float y = rnd.Range(0, 1);
            // Squares the distance to the nearer end: 0 to 0.5 becomes 0 to 0.25, and the upper
            // half becomes 0.75 to 1. A draw of 0.3 gives 0.09, about y = 91 after the scaling
            // below, and centres keep out of the band from 430 to 1490.
            y = y < 0.5f ? y * y * 2.0f * 0.5f : 1.0f - (1.0f - y) * (1.0f - y) * 2.0f * 0.5f;
            const Vec2 centre{rnd.Range(-60, W + 60), y * (H + 200) - 100};
            Blob disc = MakeBlob(centre, radius, Accent(recipe, static_cast<std::size_t>(i)));
            disc.softness = radius * rnd.Range(0.08f, 0.35f);
            disc.alpha = rnd.Range(0.10f, 0.30f);
            m_blobs.push_back(disc);
        }
        break;
    }
    case BackgroundMotif::Rays: {
        // Clouds: clusters of puffs along the bottom and a few high up.
        for (int cloud = 0; cloud < 6; ++cloud) {
            const bool low = cloud < 4;
            // Low clouds spread along the bottom; the two high ones keep to the corners.
            const float x =
                low ? rnd.Range(0, W) : (cloud == 4 ? rnd.Range(60, 260) : rnd.Range(W - 260, W - 60));
            const Vec2 centre{x, low ? rnd.Range(1700, 1900) : rnd.Range(200, 520)};
            const float size = low ? rnd.Range(90, 140) : rnd.Range(60, 85);
            for (int k = 0; k < 5; ++k) {
                // Puffs are spaced 0.75 sizes apart, from -1.5 to +1.5 sizes. Even the smallest
                // neighbouring radii add up to more than that, so the puffs of a cloud overlap.
                const float dx = (static_cast<float>(k) - 2.0f) * size * 0.75f;
                const float r =
                    size * (1.0f - 0.16f * std::fabs(static_cast<float>(k) - 2.0f)) * rnd.Range(0.85f, 1.1f);
                Blob puff = MakeBlob(centre + Vec2{dx, size * 0.25f - r * 0.3f}, r, Color::White());
                // The puffs of one cloud must stay next to each other in m_blobs, as the cluster
                // loop below starts a new cluster whenever the group changes.
                puff.group = cloud;
                m_blobs.push_back(puff);
            }
        }
        break;
    }
    case BackgroundMotif::Blossom: {
        // Blossoms along two branches (top left, bottom right) and petals drifting between them.
        for (int i = 0; i < 22; ++i) {
            const bool upper = i < 12;
            const float t = rnd.Range(0.1f, 1.0f);
            // These curves follow the boughs that Flowers draws from its own points, so a change
            // to one needs the same change to the other. The upper curve runs from about (36, 145)
            // to (720, 260).
            const Vec2 along = upper ? Vec2{-40 + t * 760, 120 + t * 260 - 120 * t * t}
                                     : Vec2{W + 40 - t * 700, H - 160 - t * 220 + 90 * t * t};
            const Vec2 centre = along + Vec2{rnd.Range(-40, 40), rnd.Range(-50, 50)};
            // Only accents 0 to 2 are used here; Flowers takes accent 3 for the bark.
            Blob flower =
                MakeBlob(centre, rnd.Range(40, 64), Accent(recipe, static_cast<std::size_t>(i % 3)));
            flower.group = 1;
            flower.turn = rnd.Range(0, 2 * kPi);
            m_flowers.push_back(flower);
        }
        // Added after the blossoms, so loose petals are painted over them. They keep group 0,
        // which is how Flowers tells the two apart.
        for (int i = 0; i < 26; ++i) {
            const Vec2 centre{rnd.Range(0, W), rnd.Range(0, H)};
            Blob petal = MakeBlob(centre, rnd.Range(9, 16), Accent(recipe, static_cast<std::size_t>(i % 3)));
            petal.alpha = 0.75f;
            petal.turn = rnd.Range(0, 2 * kPi);
            m_flowers.push_back(petal);
        }
        break;
    }
    }
    // Everything a pixel needs that costs a colour-space trip or a sine is worked out here, once.
    for (const Ridge& r : m_ridges) {
        // Entry i holds the height at x = i - 2.5, so pixel centres fall exactly on entries: x =
        // 0.5 is entry 3. The spare columns let Slope look one pixel to either side at the
        // borders.
        std::vector<float> heights(static_cast<std::size_t>(kWidth) + 6);
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = RidgeHeight(r, static_cast<float>(i) - 2.5f);
        m_heights.push_back(std::move(heights));
    }
    if (recipe.motif == BackgroundMotif::Rays) {
        for (std::size_t i = 0; i < m_blobs.size(); ++i) {
            const Blob& b = m_blobs[i];
            const Vec2 r{b.radius, b.radius};
            // Opens a cluster at the first puff and at each change of group; later puffs only
            // extend its range and its box.
            if (m_clouds.empty() || m_blobs[m_clouds.back().first].group != b.group)
                m_clouds.push_back({i, i, b.centre - r, b.centre + r});
            Cluster& c = m_clouds.back();
            c.last = i + 1;
            c.min = {std::min(c.min.x, b.centre.x - r.x), std::min(c.min.y, b.centre.y - r.y)};
            c.max = {std::max(c.max.x, b.centre.x + r.x), std::max(c.max.y, b.centre.y + r.y)};
        }
    }
    // The extra row lets Sky blend row i with row i + 1 on the last row too. The gradient's ends
    // lie outside the picture, so the top row already holds about 2% of the bottom colour.
    m_sky.resize(kHeight + 1);
    for (int y = 0; y <= kHeight; ++y)
        m_sky[static_cast<std::size_t>(y)] =
            MixOklab(recipe.top, recipe.bottom, Smoothstep(-0.1f, 1.05f, (static_cast<float>(y) + 0.5f) / H));
    for (Ridge& r : m_ridges) {
        r.light = Tone(r.colour, 0.10f);
        r.dark = Tone(r.colour, -0.08f);
    }
    for (Blob& b : m_blobs) {
        b.light = Tone(b.colour, 0.12f);
        b.dark = Tone(b.colour, -0.1f);
    }
    for (Blob& f : m_flowers) {
        f.light = Tone(f.colour, 0.25f);
        f.dark = Tone(f.colour, -0.06f);
    }
    m_sun = Tone(Accent(recipe, 0), 0.55f);
    m_fruit = Color::Rgba8(124, 48, 110);
    m_cloud = MixOklab(Color::White(), Accent(recipe, 2), 0.10f);
}

// Heights are y values, so a smaller result is a higher crest. The result stays within the sum of
// the amplitudes of the base: 1190 to 1410 for the first hill.
float BackgroundPainter::RidgeHeight(const Ridge& r, float x) const {
    float h = r.base;
    for (int i = 0; i < 3; ++i)
        h += r.amp[i] * std::sin(x / r.wave[i] + r.phase[i]);
    return h;
}

float BackgroundPainter::Height(std::size_t ridge, float x) const {
    const std::vector<float>& h = m_heights[ridge];
    // The upper limit is the last entry but one, so reading h[i + 1] stays inside the table;
    // points farther out get the height at the border.
    const float at = std::clamp(x + 2.5f, 0.0f, static_cast<float>(h.size() - 2));
    const auto i = static_cast<std::size_t>(at);
    return h[i] + (h[i + 1] - h[i]) * (at - static_cast<float>(i));
}

Color BackgroundPainter::Sky(Vec2 p) const {
    // Row i was computed for y = i + 0.5, hence the shift. The clamp keeps i + 1 at or below the
    // spare last row.
    const float row = std::clamp(p.y - 0.5f, 0.0f, H - 1.0f);
    const auto i = static_cast<std::size_t>(row);
    return Mix(m_sky[i], m_sky[i + 1], row - static_cast<float>(i));
}

void BackgroundPainter::Hills(Paint& out, Vec2 p, float px) const {
    SoftGlow(out, p, {790, 430}, 560, Color{1, 1, 0.95f, 0.45f});
    out.Over(Color{1, 1, 0.96f, 0.8f}, Coverage(Circle(p - Vec2{790, 430}, 92), px * 3));
    for (std::size_t i = 0; i < m_ridges.size(); ++i) {
        const Ridge& r = m_ridges[i];
        // Trees stand behind the ridge in front of them.
        for (const Blob& tree : m_blobs) {
            if (static_cast<std::size_t>(tree.group) != i) continue;
            const Vec2 q = p - tree.centre;
            // Skips trees that cannot touch this point. The box must hold all that is drawn below;
            // the trunk reaches farthest, 1.73 radii down with its rounded end.
            if (std::fabs(q.x) > tree.radius * 1.5f || std::fabs(q.y) > tree.radius * 2.6f) continue;
            const float trunk = Segment(q, {0, 0}, {0, tree.radius * 1.6f}) - tree.radius * 0.13f;
            out.Over(Mix(tree.dark, Color::Black(), 0.2f), Coverage(trunk, px));
            const float crown = Circle(q, tree.radius);
            const Color lit = Mix(tree.light, tree.dark, Clamp01(0.5f + q.y / (2 * tree.radius)));
            out.Over(lit, Coverage(crown, px));
            out.Over(Color{1, 1, 1, 0.18f},
                     Coverage(Circle(q + Vec2{0.3f, 0.35f} * tree.radius, tree.radius * 0.45f), px * 4));
            // A few ripe plums in every crown.
            static constexpr Vec2 kFruit[3] = {{-0.42f, 0.05f}, {0.34f, 0.22f}, {0.02f, 0.5f}};
            for (const Vec2 f : kFruit)
                out.Over(m_fruit, Coverage(Circle(q - f * tree.radius, tree.radius * 0.14f), px));
        }
        const float h = Height(i, p.x);
        // The 2 px margin keeps the softened edge just above the crest.
        if (p.y < h - 2) continue;
        const float slope = Slope(i, p.x);
        // Dividing by the slope's length turns the vertical gap into a near-perpendicular
        // distance, negative inside the hill. Without it steep flanks would get a harder edge and
        // a thinner highlight.
        const float d = (h - p.y) / std::sqrt(1 + slope * slope);
        // Runs from 0 for the farthest ridge to 1 for the nearest, and needs at least two ridges.
        // With four, the sky's share is 35%, 23%, 12% and 0.
        const float depth = static_cast<float>(i) / static_cast<float>(m_ridges.size() - 1);
        // Far hills melt into the haze of the sky.
        const Color near = Mix(r.light, r.dark, Clamp01((p.y - h) / 260.0f));
        const Color c = Mix(near, Sky(p), 0.35f * (1.0f - depth));
        out.Over(c, Coverage(d, px));
        // A 3 px line centred 3 px inside the crest.
        out.Over(Color{1, 1, 1, 0.18f}, Coverage(std::fabs(d + 3.0f) - 1.5f, px));
    }
}

void BackgroundPainter::Waves(Paint& out, Vec2 p, float px) const {
    SoftGlow(out, p, {540, 300}, 700, Color{1, 1, 1, 0.5f});
    for (std::size_t i = 0; i < m_ridges.size(); ++i) {
        const Ridge& r = m_ridges[i];
        const float h = Height(i, p.x);
        if (p.y < h - 4) continue;
        // The plain vertical gap will do here: wave slopes stay below 0.4, which puts it within
        // about 8% of the true distance.
        const float d = h - p.y;
        const Color c = Mix(r.light, r.dark, Clamp01((p.y - h) / 180.0f));
        out.Over(c, Coverage(d, px));
        // Foam along the crest.
        out.Over(Color{1, 1, 1, 0.35f}, Coverage(std::fabs(d + 5.0f) - 2.0f, px));
    }
}

void BackgroundPainter::Dunes(Paint& out, Vec2 p, float px) const {
    const Vec2 sun{770, 560};
    SoftGlow(out, p, sun, 520, WithAlpha(Accent(m_recipe, 0), 0.45f));
    out.Over(m_sun, Coverage(Circle(p - sun, 150), px * 2));
    for (std::size_t i = 0; i < m_ridges.size(); ++i) {
        const Ridge& r = m_ridges[i];
        const float h = Height(i, p.x);
        if (p.y < h - 2) continue;
        const float slope = Slope(i, p.x);
        // Slopes facing the sun are lighter.
        const float lit = std::clamp(0.5f - slope * 1.2f, 0.0f, 1.0f);
        // Picks the tone by slope, then moves up to 60% towards the dark one over 500 px of depth;
        // 250 px below the crest the move is 30%.
        const Color c = Mix(Mix(r.dark, r.light, lit), r.dark, Clamp01((p.y - h) / 500.0f) * 0.6f);
        out.Over(c, Coverage((h - p.y) / std::sqrt(1 + slope * slope), px));
    }
}

void BackgroundPainter::Rays(Paint& out, Vec2 p, float px) const {
    const Vec2 origin{540, -260};
    const Vec2 q = p - origin;
    // With x first, the angle is measured from straight down. Multiplying by a whole number, 16,
    // gives that many rays per turn and lets the pattern close without a seam.
    const float angle = std::atan2(q.x, q.y);
    const float stripes = 0.5f + 0.5f * std::cos(angle * 16.0f);
    // Reaches 0 at 2100 px from the origin, so the rays die out just before the bottom edge, 2180
    // px below it.
    const float fade = Clamp01(1.0f - Length(q) / 2100.0f);
    out.Over(WithAlpha(Accent(m_recipe, 0), 0.22f * fade), Smoothstep(0.45f, 0.6f, stripes));
    SoftGlow(out, p, {540, 0}, 760, WithAlpha(Accent(m_recipe, 3), 0.55f));
    // Clouds: each cluster of puffs merged into one soft body, lit from above.
    for (const Cluster& cloud : m_clouds) {
        // The boxes hold the bare circles; this margin leaves room for the bulge of the smooth
        // merge and for the soft edge.
        constexpr float kReach = 40.0f;
        if (p.x < cloud.min.x - kReach || p.y < cloud.min.y - kReach || p.x > cloud.max.x + kReach ||
            p.y > cloud.max.y + kReach)
            continue;
        float d = 1e9f;
        for (std::size_t i = cloud.first; i < cloud.last; ++i)
            d = SmoothMin(d, Circle(p - m_blobs[i].centre, m_blobs[i].radius), 30.0f);
        out.Over(WithAlpha(m_cloud, 0.9f), Coverage(d, px * 2));
        out.Over(Color{1, 1, 1, 0.7f}, Coverage(d + 10.0f, px * 8));
    }
}

void BackgroundPainter::Flowers(Paint& out, Vec2 p, float px) const {
    // Branches first: two gently bent boughs entering from the corners.
    const Color bark = Accent(m_recipe, 3);
    const Vec2 upper[4] = {{-60, 80}, {220, 210}, {460, 300}, {760, 300}};
    const Vec2 lower[4] = {{W + 60, H - 100}, {W - 240, H - 250}, {W - 470, H - 330}, {W - 760, H - 320}};
    for (const Vec2* bough : {upper, lower}) {
        for (int i = 0; i < 3; ++i) {
            // Subtracted from the distance to the line, this is a half-width: 24, 18, then 12 px
            // towards the tip.
            const float width = 24.0f - 6.0f * static_cast<float>(i);
            const float d = Segment(p, bough[i], bough[i + 1]) - width;
            out.Over(bark, Coverage(d, px));
        }
    }
    for (const Blob& f : m_flowers) {
        const Vec2 q = p - f.centre;
        if (std::fabs(q.x) > f.radius + 4 || std::fabs(q.y) > f.radius + 4) continue;
        const Vec2 r = Rotate(q, f.turn);
        if (f.group == 1) {
            const float a = std::atan2(r.y, r.x);
            // The absolute cosine of 2.5 times the angle peaks five times a turn, giving five
            // petals. With a radius of 50 the outline is 50 px out at a tip and 31 px in a notch,
            // 36 degrees on.
            const float petals = Length(r) - f.radius * (0.62f + 0.38f * std::fabs(std::cos(2.5f * a)));
            out.Over(f.dark, Coverage(petals + 1.0f, px));
            out.Over(f.light, Coverage(petals + f.radius * 0.25f, px * 10));
            out.Over(Color::Rgba8(255, 214, 120), Coverage(Circle(r, f.radius * 0.16f), px));
        } else {
            const float petal = Vesica(r, f.radius, f.radius * 0.55f);
            out.Over(WithAlpha(f.colour, f.alpha), Coverage(petal, px));
        }
    }
}

void BackgroundPainter::Blobs(Paint& out, Vec2 p, float px) const {
    const float calm = AwayFromBoard(p.y);
    for (const Blob& b : m_blobs) {
        const Vec2 q = p - b.centre;
        const float reach = b.radius + b.softness + 2;
        if (std::fabs(q.x) > reach || std::fabs(q.y) > reach) continue;
        const float d = Circle(q, b.radius);
        // Keeps the blurred edge at least one sample wide.
        const float soft = std::max(b.softness, px);
        const float disc = 1.0f - Smoothstep(-soft, soft, d);
        // A bokeh disc is a little brighter at its rim.
        const float rim = Smoothstep(-b.radius * 0.5f, 0.0f, d) * disc;
        out.Over(WithAlpha(b.colour, b.alpha * calm), disc);
        out.Over(WithAlpha(b.colour, b.alpha * 0.6f * calm), rim);
    }
}

Paint BackgroundPainter::Shade(Vec2 p, float px) const {
    Paint out;
    out.Over(Sky(p));
    switch (m_recipe.motif) {
    case BackgroundMotif::Hills:
        Hills(out, p, px);
        break;
    case BackgroundMotif::Waves:
        Waves(out, p, px);
        break;
    case BackgroundMotif::Dunes:
        Dunes(out, p, px);
        break;
    case BackgroundMotif::Rays:
        Rays(out, p, px);
        break;
    case BackgroundMotif::Blossom:
        Flowers(out, p, px);
        break;
    case BackgroundMotif::Bokeh:
        Blobs(out, p, px);
        break;
    }
    // A faint vignette holds the eye on the board.
    const Vec2 c{(p.x / W - 0.5f) * 1.3f, (p.y / H - 0.5f)};
    out.Over(Color{0.1f, 0.02f, 0.12f, 0.10f}, Smoothstep(0.3f, 0.75f, Length(c)));
    return out;
}

Canvas BackgroundPainter::Render() const {
    Canvas canvas(kWidth, kHeight);
    // One sample per pixel skips the second pass over edges; the smoothing comes from Coverage and
    // the soft steps in the motifs.
    canvas.Render([this](Vec2 p, float px) { return Shade(p, px); }, 1);
    return canvas;
}

std::vector<std::uint8_t> BackgroundPainter::Jpeg() const {
    // Paints the whole picture anew on each call. The dither uses the recipe's seed, so equal
    // recipes give equal pixels.
    const Canvas canvas = Render();
    return JpegWriter::Encode(canvas.ToRgb(Color::White(), m_recipe.seed), kWidth, kHeight, kQuality);
}

} // namespace pv::assets
