#include "assets/TilePainter.h"

#include "assets/Sdf.h"
#include "core/CardLabel.h"

#include <array>

namespace pv::assets {
namespace {

using namespace sdf;

// The tile sits a little above the picture's centre so its shadow fits below it.
constexpr Vec2 kCentre{120.0f, 114.0f};
constexpr Vec2 kShadowOffset{0.0f, 7.0f};
const Color kGold = Color::Rgba8(255, 210, 92);

struct LabelBox {
    Vec2 offset;
    float width, height;
};

LabelBox LabelBoxOf(TileShape shape) {
    switch (shape) {
    case TileShape::RoundedSquare:
        return {{0, 2}, 180, 108};
    case TileShape::Circle:
        return {{0, 2}, 172, 100};
    case TileShape::Hexagon:
        return {{0, 2}, 168, 96};
    case TileShape::Gem:
        return {{0, 2}, 160, 92};
    case TileShape::Plum:
        return {{0, 18}, 164, 92};
    case TileShape::Shield:
        return {{0, -8}, 158, 94};
    }
    return {{0, 0}, 160, 96};
}

// A heater shield: flat top, straight sides down to the middle, then two arcs meeting in a point.
float ShieldShape(Vec2 p) {
    constexpr float kRound = 14.0f;
    const float top = Box(p - Vec2{0, 20}, Vec2{98 - kRound, 122 - kRound}, 26 - kRound);
    if (p.y <= -8.0f) return top - kRound;
    // Circles through the side at y = -8 (vertical tangent) and the tip at y = 106.
    const float side = 98.0f - kRound, tip = 106.0f - kRound;
    const float c = ((tip + 8.0f) * (tip + 8.0f) - side * side) / (2.0f * side);
    const float r = c + side;
    const float left = Circle(p - Vec2{c, -8.0f}, r);
    const float right = Circle(p - Vec2{-c, -8.0f}, r);
    return std::max(top, std::max(left, right)) - kRound;
}

float PlumShape(Vec2 p) {
    const float body = SmoothMin(Circle(p - Vec2{-17, 16}, 88), Circle(p - Vec2{17, 16}, 88), 24);
    // The little dip where the stem sits, carved with a soft seam.
    const float dip = Circle(p - Vec2{0, -86}, 17);
    return -SmoothMin(-body, dip, 10);
}

// A four-pointed twinkle.
float Twinkle(Vec2 p, float size) {
    return Star(p, size, 4, 2.4f);
}

// The gem's facet shading, -1 (in shade) to 1 (lit).
float Facets(Vec2 q) {
    // Eight facets between the table (an inner octagon) and the rim, lit from the upper left.
    if (Octagon(q, 62) < 0.0f) return 0.0f;
    const float angle = std::atan2(q.y, q.x);
    const float sector = kPi / 4.0f;
    const float k = std::floor((angle + sector / 2.0f) / sector);
    const float centreAngle = k * sector;
    const Vec2 light{-0.55f, -0.83f};
    const auto lit = [&](float a) { return std::cos(a) * light.x + std::sin(a) * light.y; };
    // Blend across the facet seams over about a pixel, so they stay clean.
    const float offset = angle - centreAngle; // -sector/2 .. sector/2
    const float toSeam = (sector / 2.0f - std::fabs(offset)) * Length(q);
    const float neighbour = centreAngle + (offset > 0 ? sector : -sector);
    const float w = 0.5f * Smoothstep(1.2f, 0.0f, toSeam);
    return lit(centreAngle) * (1.0f - w) + lit(neighbour) * w;
}

} // namespace

float TilePainter::Outline(TileShape shape, Vec2 p) {
    switch (shape) {
    case TileShape::RoundedSquare:
        return Box(p, {104, 104}, 34);
    case TileShape::Circle:
        return Circle(p, 106);
    case TileShape::Hexagon:
        return Hexagon(p, 86) - 10;
    case TileShape::Gem:
        return Octagon(p, 94) - 8;
    case TileShape::Plum:
        return PlumShape(p);
    case TileShape::Shield:
        return ShieldShape(p);
    }
    return Circle(p, 100);
}

TilePainter::TilePainter(const TileSetRecipe& set, int value) : m_set(set), m_value(value) {
    const float t = static_cast<float>(value - 1) / static_cast<float>(kValues - 1);
    m_base = set.ramp.At(t);
    m_top = Tone(m_base, 0.22f);
    m_bottom = Tone(m_base, -0.14f);
    m_rim = Tone(m_base, -0.32f);
    m_shadow = WithAlpha(Tone(Saturate(m_base, 0.6f), -0.75f), 0.5f);
    m_ink = Tone(Saturate(m_base, 1.25f), -0.62f);
    m_fillTop = Color::White();
    m_fillBottom = MixOklab(Color::White(), m_base, 0.16f);
    m_stem = Color::Rgba8(110, 72, 52);
    m_stemEdge = Tone(m_stem, -0.3f);
    m_leafEdge = Tone(set.accent, -0.45f);
    m_leafLight = Tone(set.accent, 0.2f);
    m_leafDark = Tone(set.accent, -0.15f);
    const LabelBox box = LabelBoxOf(set.shape);
    m_label.emplace(CardLabel(value), kCentre + box.offset, box.width, box.height);
}

void TilePainter::Decorate(Paint& out, Vec2 q, float d, float px) const {
    if (m_set.shape == TileShape::Gem) {
        const float facet = Facets(q);
        const Color tint = facet > 0 ? Color{1, 1, 1, 0.30f * facet} : Color{0, 0, 0, -0.22f * facet};
        out.Over(tint, Coverage(d + 1.0f, px));
        // A bright rim on the table.
        const float table = std::fabs(Octagon(q, 62)) - 1.2f;
        out.Over(Color{1, 1, 1, 0.35f}, Coverage(table, px) * Coverage(d + 4.0f, px));
    }
    // Big tiles wear rings: a fine light one from 1024, a golden one from 16K.
    if (m_value >= 10) {
        const bool golden = m_value >= 14;
        const float inset = golden ? 10.0f : 9.0f;
        const float width = golden ? 2.6f : 1.6f;
        const float ring = std::fabs(d + inset) - width;
        const Color colour = golden ? kGold : Color{1, 1, 1, 0.55f};
        out.Over(colour, Coverage(ring, px));
    }
    if (m_value >= 14) {
        static constexpr std::array<Vec2, 3> kSparkles = {{{-66, -62}, {70, -50}, {62, 68}}};
        const int count = std::min(m_value - 13, 3);
        for (int i = 0; i < count; ++i) {
            const Vec2 s = q - kSparkles[static_cast<std::size_t>(i)];
            const float size = i == 0 ? 15.0f : 11.0f;
            if (std::fabs(s.x) > size + 2 || std::fabs(s.y) > size + 2) continue;
            out.Over(Color{1, 1, 1, 0.9f}, Coverage(Twinkle(s, size), px) * Coverage(d + 3.0f, px));
        }
    }
}

void TilePainter::StemAndLeaf(Paint& out, Vec2 q, float px) const {
    const float stemD = Segment(q, {0, -66}, {8, -96}) - 4.5f;
    out.Over(m_stemEdge, Coverage(stemD - 2.0f, px));
    out.Over(m_stem, Coverage(stemD, px));
    const Vec2 leafP = Rotate(q - Vec2{34, -88}, -1.05f);
    const float leaf = Vesica(leafP, 40, 27);
    out.Over(m_leafEdge, Coverage(leaf - 2.5f, px));
    const float shadeAcross = Smoothstep(-14.0f, 14.0f, leafP.x);
    out.Over(Mix(m_leafLight, m_leafDark, shadeAcross), Coverage(leaf, px));
    out.Over(Color{1, 1, 1, 0.35f},
             Coverage(std::max(std::fabs(leafP.x) - 1.2f, std::fabs(leafP.y) - 22.0f), px));
}

Paint TilePainter::Shade(Vec2 p, float px) const {
    Paint out;
    const Vec2 q = p - kCentre;

    // Soft shadow: the outline's distance blurred into a falloff.
    const float ds = Body(q - kShadowOffset);
    out.Over(m_shadow, 1.0f - Smoothstep(-10.0f, 9.0f, ds));

    const float d = Body(q);
    const float inside = Coverage(d, px);
    if (inside > 0.0f) {
        const float down = Clamp01((q.y + 104.0f) / 208.0f);
        Color face = Mix(m_top, m_bottom, down);
        // The rim darkens into the edge, which gives the face its thickness.
        face = Mix(face, m_rim, Smoothstep(-9.0f, -1.0f, d));
        Paint body;
        body.Over(face);
        // A lit bevel along the upper edge, a darker one along the lower.
        const float bevel = Smoothstep(-12.0f, -5.0f, d) * (1.0f - Smoothstep(-4.0f, -1.5f, d));
        body.Over(Color{1, 1, 1, 0.45f}, bevel * Clamp01(-q.y / 90.0f));
        body.Over(Color{0, 0, 0, 0.18f}, bevel * Clamp01(q.y / 90.0f));
        // Gloss on the upper half: inside the face, above a wide arc, fading downwards.
        const float gloss =
            Coverage(d + 12.0f, px * 6.0f) * Coverage(-Circle(q - Vec2{0, 170}, 215), px * 6.0f);
        body.Over(Color{1, 1, 1, 0.26f * Clamp01((40.0f - q.y) / 150.0f)}, gloss);
        Decorate(body, q, d, px);
        body.Scale(inside);
        out.Over(body);
    }
    if (m_set.shape == TileShape::Plum) StemAndLeaf(out, q, px);

    if (m_label) {
        const float ls = m_label->Distance(p - Vec2{0, 4.5f}) - m_label->Outline();
        out.Over(WithAlpha(m_shadow, 0.45f), 1.0f - Smoothstep(-3.0f, 3.5f, ls));
        const float l = m_label->Distance(p);
        out.Over(m_ink, Coverage(l - m_label->Outline(), px));
        const float down = Clamp01((p.y - m_label->Min().y) / (m_label->Max().y - m_label->Min().y));
        out.Over(Mix(m_fillTop, m_fillBottom, down), Coverage(l, px));
    }
    return out;
}

RgbaImage TilePainter::Preview(const TileSetRecipe& set) {
    constexpr int kPreview = 256;
    constexpr float kCell = kPreview / 2.0f;
    constexpr float kScale = static_cast<float>(kSize) / kCell;
    const std::array<TilePainter, 4> tiles = {TilePainter(set, 1), TilePainter(set, 3), TilePainter(set, 6),
                                              TilePainter(set, 10)};
    Canvas canvas(kPreview, kPreview);
    canvas.Render(
        [&](Vec2 p, float px) {
            const int cx = p.x < kCell ? 0 : 1, cy = p.y < kCell ? 0 : 1;
            const Vec2 local = (p - Vec2{cx * kCell, cy * kCell}) * kScale;
            return tiles[static_cast<std::size_t>(cy * 2 + cx)].Shade(local, px * kScale);
        },
        2);
    return canvas.ToRgba();
}

RgbaImage TilePainter::Mask(TileShape shape, int size) {
    Canvas canvas(size, size);
    const Color veil{0.08f, 0.04f, 0.12f, 0.5f};
    const float scale = static_cast<float>(kSize) / static_cast<float>(size);
    canvas.Render(
        [&](Vec2 p, float px) {
            Paint out;
            out.Over(veil, Coverage(Outline(shape, p * scale - kCentre), px * scale));
            return out;
        },
        2);
    return canvas.ToRgba();
}

RgbaImage TilePainter::Picture(int size) const {
    Canvas canvas(size, size);
    // Drawn in tile space; a smaller picture takes more samples a pixel so fine strokes stay smooth.
    const float scale = static_cast<float>(kSize) / static_cast<float>(size);
    canvas.Render([this, scale](Vec2 p, float px) { return Shade(p * scale, px * scale); },
                  size < kSize ? 3 : 2);
    return canvas.ToRgba();
}

} // namespace pv::assets
