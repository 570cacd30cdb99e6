/*
 * Turns a short text into strokes placed in pixels and answers how far a point lies from their
 * ink. A table built on first use holds the glyphs as centre lines in cap heights, y up. The
 * StrokeLabel constructor measures the text with InkWidth, picks one scale for all of it and
 * copies each glyph's strokes into pixel space. Distance reads only those copies, so the layout is
 * done once and not per query.
 */
#include "assets/StrokeFont.h"

#include "assets/Sdf.h"

#include <algorithm>
#include <array>

namespace pv::assets {
namespace {

using K = FontStroke::Kind;

FontStroke Line(float x0, float y0, float x1, float y1) {
    return {K::Line, {x0, y0}, {x1, y1}, 0, 0, 0};
}
FontStroke Arc(float cx, float cy, float r, float from, float to) {
    return {K::Arc, {cx, cy}, {}, r, from, to};
}
FontStroke Ring(float cx, float cy, float r) {
    return {K::Ring, {cx, cy}, {}, r, 0, 0};
}
// The corner radius equals the half width, so the ends are full half circles as long as hx is no
// larger than hy.
FontStroke Stadium(float cx, float cy, float hx, float hy) {
    return {K::Stadium, {cx, cy}, {hx, hy}, hx, 0, 0};
}

// Round, friendly numerals: wide bowls, open apertures, straight spines where a stroke has to be
// recognised at a glance at 60 pixels.
const std::array<FontGlyph, 11>& Glyphs() {
    static const std::array<FontGlyph, 11> glyphs = {{
        {'0', 0.56f, {Stadium(0.28f, 0.5f, 0.28f, 0.5f)}},
        {'1', 0.34f, {Line(0.28f, 0.0f, 0.28f, 1.0f), Line(0.28f, 1.0f, 0.0f, 0.80f)}},
        {'2',
         0.58f,
         {Arc(0.285f, 0.715f, 0.285f, -38.0f, 165.0f), Line(0.51f, 0.54f, 0.02f, 0.0f),
          Line(0.02f, 0.0f, 0.58f, 0.0f)}},
        {'3',
         0.56f,
         {Arc(0.27f, 0.755f, 0.245f, -90.0f, 160.0f), Arc(0.27f, 0.28f, 0.28f, -160.0f, 90.0f),
          Line(0.17f, 0.53f, 0.27f, 0.53f)}},
        {'4',
         0.60f,
         {Line(0.44f, 1.0f, 0.0f, 0.30f), Line(0.0f, 0.30f, 0.60f, 0.30f), Line(0.44f, 1.0f, 0.44f, 0.0f)}},
        {'5',
         0.56f,
         {Line(0.53f, 1.0f, 0.07f, 1.0f), Line(0.07f, 1.0f, 0.04f, 0.57f),
          Arc(0.27f, 0.305f, 0.295f, -150.0f, 118.0f)}},
        {'6', 0.58f, {Ring(0.29f, 0.29f, 0.29f), Arc(0.62f, 0.30f, 0.62f, 98.0f, 180.0f)}},
        {'7', 0.58f, {Line(0.0f, 1.0f, 0.58f, 1.0f), Line(0.58f, 1.0f, 0.17f, 0.0f)}},
        {'8', 0.56f, {Ring(0.28f, 0.765f, 0.235f), Ring(0.28f, 0.275f, 0.275f)}},
        {'9', 0.58f, {Ring(0.29f, 0.71f, 0.29f), Arc(-0.04f, 0.70f, 0.62f, -82.0f, 0.0f)}},
        {'K',
         0.56f,
         {Line(0.0f, 0.0f, 0.0f, 1.0f), Line(0.56f, 1.0f, 0.03f, 0.40f), Line(0.20f, 0.58f, 0.58f, 0.0f)}},
    }};
    return glyphs;
}

// Glyph widths run between centre lines, so half a stroke weight is added for each side, then the
// gap: '1' advances 0.34 + 0.23 + 0.035 = 0.605.
float Advance(const FontGlyph& g) {
    return g.width + StrokeFont::kWeight + StrokeFont::kTracking;
}

// Centre-line bounds of one stroke.
void Bounds(const FontStroke& s, Vec2& lo, Vec2& hi) {
    switch (s.kind) {
    case K::Line:
        lo = {std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y)};
        hi = {std::max(s.a.x, s.b.x), std::max(s.a.y, s.b.y)};
        return;
    case K::Stadium:
        lo = s.a - s.b;
        hi = s.a + s.b;
        return;
    case K::Arc:
    case K::Ring:
        // The whole circle's box, even for a short arc: often larger than needed but never too
        // small, which the culling in Distance relies on.
        lo = s.a - Vec2{s.radius, s.radius};
        hi = s.a + Vec2{s.radius, s.radius};
        return;
    }
}

} // namespace

const FontGlyph* StrokeFont::Find(char code) {
    for (const FontGlyph& g : Glyphs())
        if (g.code == code) return &g;
    return nullptr;
}

float StrokeFont::InkWidth(std::string_view text) {
    float width = 0;
    int count = 0;
    for (const char c : text) {
        if (const FontGlyph* g = Find(c)) width += Advance(*g), ++count;
    }
    if (count == 0) return 0;
    // The last glyph has no gap after it, and the outline sticks out at both ends: "1" alone gives
    // 0.605 - 0.035 + 0.17 = 0.74.
    return width - kTracking + 2.0f * kOutline;
}

StrokeLabel::StrokeLabel(std::string_view text, Vec2 centre, float maxWidth, float maxHeight) {
    const float inkWidth = StrokeFont::InkWidth(text);
    const float inkHeight = 1.0f + StrokeFont::kWeight + 2.0f * StrokeFont::kOutline;
    if (inkWidth <= 0) {
        // With nothing to draw, the box shrinks to a point and no strokes are stored, so Distance
        // reports far outside everywhere. Leaving here also avoids dividing by a zero width.
        m_min = m_max = centre;
        return;
    }
    // The tighter side sets the scale. For "1" in 176 x 96 the width allows 176 / 0.74, about 238,
    // but the height only 96 / 1.4, about 68.6, so that is the cap height in pixels.
    m_scale = std::min(maxWidth / inkWidth, maxHeight / inkHeight);
    m_halfWeight = 0.5f * StrokeFont::kWeight * m_scale;
    m_outline = StrokeFont::kOutline * m_scale;
    const Vec2 half{0.5f * inkWidth * m_scale, 0.5f * inkHeight * m_scale};
    m_min = centre - half;
    m_max = centre + half;

    // Glyph space (y up, baseline 0) to pixels (y down).
    const float pen0 = m_min.x + (StrokeFont::kOutline + 0.5f * StrokeFont::kWeight) * m_scale;
    const float baseline = centre.y + 0.5f * m_scale;
    float pen = pen0;
    for (const char c : text) {
        const FontGlyph* g = StrokeFont::Find(c);
        // A skipped character must not move the pen, since InkWidth left it out of the width too.
        if (!g) continue;
        const auto toPixels = [&](Vec2 v) { return Vec2{pen + v.x * m_scale, baseline - v.y * m_scale}; };
        Glyph glyph;
        // An index rather than a pointer, because m_strokes may reallocate as it grows.
        glyph.first = m_strokes.size();
        for (const FontStroke& s : g->strokes) {
            Placed placed;
            placed.stroke = s;
            placed.stroke.a = toPixels(s.a);
            placed.stroke.radius = s.radius * m_scale;
            if (s.kind == K::Line) placed.stroke.b = toPixels(s.b);
            // A half size, not a point: it is scaled but neither moved nor flipped.
            if (s.kind == K::Stadium) placed.stroke.b = s.b * m_scale;
            // Flipping y turns counter-clockwise into clockwise: mirror the angles.
            placed.stroke.from = -s.to * sdf::kPi / 180.0f;
            // Negating reverses the order, so the ends swap to keep from below to: the arc of '2',
            // -38 to 165 degrees, becomes -165 to 38.
            placed.stroke.to = -s.from * sdf::kPi / 180.0f;
            Bounds(placed.stroke, placed.min, placed.max);
            const float mid = 0.5f * (placed.stroke.from + placed.stroke.to);
            const float halfAngle = 0.5f * (placed.stroke.to - placed.stroke.from);
            // For that arc mid is -63.5 degrees, so a turn of 153.5 brings its middle to +y, the
            // pose Distance passes to SymmetricArc.
            placed.turn = {std::cos(0.5f * sdf::kPi - mid), std::sin(0.5f * sdf::kPi - mid)};
            placed.aperture = {std::sin(halfAngle), std::cos(halfAngle)};
            m_strokes.push_back(placed);
            // The glyph's first stroke sets the box outright; merging it with the initial values
            // could stretch the box towards them.
            glyph.min = glyph.first + 1 == m_strokes.size()
                            ? placed.min
                            : Vec2{std::min(glyph.min.x, placed.min.x), std::min(glyph.min.y, placed.min.y)};
            glyph.max = glyph.first + 1 == m_strokes.size()
                            ? placed.max
                            : Vec2{std::max(glyph.max.x, placed.max.x), std::max(glyph.max.y, placed.max.y)};
        }
        glyph.last = m_strokes.size();
        if (glyph.last > glyph.first) m_glyphs.push_back(glyph);
        pen += Advance(*g) * m_scale;
    }
}

float StrokeLabel::Distance(Vec2 p) const {
    // Far from every stroke the exact value does not matter, only that it is clearly outside; the
    // reach covers the softest shadow a painter draws around the letters.
    constexpr float kShadowReach = 16.0f;
    const float reach = m_halfWeight + m_outline + kShadowReach;
    const auto outside = [&](Vec2 lo, Vec2 hi) {
        return p.x < lo.x - reach || p.x > hi.x + reach || p.y < lo.y - reach || p.y > hi.y + reach;
    };
    float best = 1e6f;
    if (outside(m_min, m_max)) return best;
    for (const Glyph& g : m_glyphs) {
        // A stroke is skipped only when p is more than reach from its centre line, so any result
        // up to the outline plus kShadowReach is exact. Beyond that it may jump to about 1e6.
        if (outside(g.min, g.max)) continue;
        for (std::size_t i = g.first; i < g.last; ++i) {
            const Placed& s = m_strokes[i];
            if (outside(s.min, s.max)) continue;
            const FontStroke& k = s.stroke;
            float d = 0;
            switch (k.kind) {
            case K::Line:
                d = sdf::Segment(p, k.a, k.b);
                break;
            case K::Arc: {
                const Vec2 q = p - k.a;
                const Vec2 r{s.turn.x * q.x - s.turn.y * q.y, s.turn.y * q.x + s.turn.x * q.y};
                d = sdf::SymmetricArc(r, s.aperture, k.radius);
                break;
            }
            case K::Ring:
                // The absolute value measures to the circle's line, which leaves the middle of the
                // ring open.
                d = std::fabs(sdf::Length(p - k.a) - k.radius);
                break;
            case K::Stadium:
                d = std::fabs(sdf::Box(p - k.a, k.b, k.radius));
                break;
            }
            best = std::min(best, d);
        }
    }
    // Taking off half the weight turns centre-line distance into ink distance, and gives open
    // strokes round ends.
    return best - m_halfWeight;
}

} // namespace pv::assets
