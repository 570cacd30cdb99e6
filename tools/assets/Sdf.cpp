/*
 * Measures how far a point lies from boxes, strokes, stars, polygons and other outlines. Symmetric
 * shapes first fold the point into one sector, so a single edge or corner is left to measure.
 * Nothing is kept between calls.
 */
#include "assets/Sdf.h"

namespace pv::assets::sdf {

float Box(Vec2 p, Vec2 half, float radius) {
    // q is measured from the corner of the inner box, which is smaller by radius. With half (10,
    // 5), radius 2 and p (13, 0), q is (5, -3) and the result 5 - 2 = 3.
    const Vec2 q{std::fabs(p.x) - half.x + radius, std::fabs(p.y) - half.y + radius};
    const Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return std::min(std::max(q.x, q.y), 0.0f) + Length(outside) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = Dot(ba, ba);
    // A segment of no length counts as the point a, which avoids dividing by zero.
    const float h = len2 > 0.0f ? Clamp01(Dot(pa, ba) / len2) : 0.0f;
    return Length(pa - ba * h);
}

float Arc(Vec2 p, float r, float from, float to) {
    const float span = to - from;
    float angle = std::atan2(p.y, p.x) - from;
    const float turn = 2.0f * kPi;
    // Wrapping into one turn lets an arc cross the ±pi seam of atan2; `to` must not be below
    // `from`.
    angle -= std::floor(angle / turn) * turn;
    if (angle <= span) return std::fabs(Length(p) - r);
    const Vec2 a{r * std::cos(from), r * std::sin(from)};
    const Vec2 b{r * std::cos(to), r * std::sin(to)};
    return std::min(Length(p - a), Length(p - b));
}

float Hexagon(Vec2 p, float r) {
    const Vec2 k{-0.866025404f, 0.5f};
    const float kz = 0.577350269f;
    p = Abs(p);
    // Reflects only points beyond the slanted edge's mirror line, leaving the flat top edge to
    // measure.
    p -= k * (2.0f * std::min(Dot(k, p), 0.0f));
    p -= Vec2{std::clamp(p.x, -kz * r, kz * r), r};
    return Length(p) * (p.y < 0.0f ? -1.0f : 1.0f);
}

float Octagon(Vec2 p, float r) {
    const Vec2 k{-0.9238795325f, 0.3826834323f};
    const Vec2 k2{0.9238795325f, 0.3826834323f};
    const float kz = 0.4142135623f;
    p = Abs(p);
    p -= k * (2.0f * std::min(Dot(k, p), 0.0f));
    p -= k2 * (2.0f * std::min(Dot(k2, p), 0.0f));
    p -= Vec2{std::clamp(p.x, -kz * r, kz * r), r};
    return Length(p) * (p.y < 0.0f ? -1.0f : 1.0f);
}

float Star(Vec2 p, float r, int n, float m) {
    const float an = kPi / static_cast<float>(n);
    const float en = kPi / m;
    const Vec2 acs{std::cos(an), std::sin(an)};
    const Vec2 ecs{std::cos(en), std::sin(en)};
    const float period = 2.0f * an;
    float bn = std::atan2(p.x, p.y);
    bn = bn - std::floor(bn / period) * period - an;
    const float len = Length(p);
    p = Vec2{len * std::cos(bn), len * std::fabs(std::sin(bn))};
    p -= acs * r;
    // Slides from the tip along the edge, stopping at the valley. At m = 2 the edges form a
    // regular polygon; at m = n they run to the centre.
    p += ecs * std::clamp(-Dot(p, ecs), 0.0f, r * acs.y / ecs.y);
    return Length(p) * (p.x < 0.0f ? -1.0f : 1.0f);
}

float Vesica(Vec2 p, float r, float d) {
    p = Abs(p);
    const float b = std::sqrt(std::max(r * r - d * d, 0.0f));
    if ((p.y - b) * d > p.x * b) return Length(p - Vec2{0.0f, b});
    return Length(p - Vec2{-d, 0.0f}) - r;
}

float Ellipse(Vec2 p, Vec2 ab) {
    const Vec2 q{p.x / ab.x, p.y / ab.y};
    const float k0 = Length(q);
    const float k1 = Length(Vec2{q.x / ab.x, q.y / ab.y});
    // At the centre the formula below would be 0 / 0.
    if (k1 <= 0.0f) return -std::min(ab.x, ab.y);
    return k0 * (k0 - 1.0f) / k1;
}

float Polygon(Vec2 p, std::span<const Vec2> v) {
    if (v.empty()) return 1e9f;
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
        d = std::min(d, Dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // Each edge crossed by a horizontal ray from p flips the sign, so either winding order
        // works.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

float SmoothMin(float a, float b, float k) {
    const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    // Where a equals b the result dips by k / 4; once they differ by k or more it is the plain
    // minimum.
    return Mix(b, a, h) - k * h * (1.0f - h);
}

} // namespace pv::assets::sdf
