#pragma once
// Signed distances to the shapes every picture is built from: negative inside, positive outside, in
// the caller's units. A painter turns a distance into an anti-aliased edge with Coverage(), so edges
// stay smooth at any size without drawing anything twice.

#include "engine/base/Math.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace pv::assets::sdf {

constexpr float kPi = 3.14159265358979f;

inline float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Length(Vec2 p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}
inline Vec2 Abs(Vec2 p) {
    return {std::fabs(p.x), std::fabs(p.y)};
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Smoothstep(float edge0, float edge1, float x) {
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}
inline Vec2 Rotate(Vec2 p, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// How much of a sample of width `px` a shape covers, from the distance at the sample's centre.
inline float Coverage(float distance, float px) {
    return Clamp01(0.5f - distance / px);
}

inline float Circle(Vec2 p, float r) {
    return Length(p) - r;
}
// A box of half size `half` with corners rounded by `radius`, centred on the origin.
float Box(Vec2 p, Vec2 half, float radius);
// Unsigned distance to the segment a-b (a stroke is this minus half its width).
float Segment(Vec2 p, Vec2 a, Vec2 b);
// Unsigned distance to the arc of radius r about the origin, running counter-clockwise (in the
// coordinates given) from angle `from` to angle `to`, in radians.
float Arc(Vec2 p, float r, float from, float to);
// The same for an arc centred on the +y axis reaching `aperture` radians either side of it, given as
// sc = (sin aperture, cos aperture): no trigonometry per point, for arcs drawn many times.
inline float SymmetricArc(Vec2 p, Vec2 sc, float r) {
    p.x = std::fabs(p.x);
    return sc.y * p.x > sc.x * p.y ? Length(p - sc * r) : std::fabs(Length(p) - r);
}
// Regular hexagon with flat top and bottom; r is the distance from the centre to an edge.
float Hexagon(Vec2 p, float r);
// Regular octagon with flat sides on the axes; r is the distance from the centre to an edge.
float Octagon(Vec2 p, float r);
// Star of n points on radius r with its first point along +y; m in [2, n] sets how deep the
// valleys are (2 is deepest).
float Star(Vec2 p, float r, int n, float m);
// Lens of two circles of radius r whose centres sit d either side of the origin on the x axis, so
// its points lie on the y axis.
float Vesica(Vec2 p, float r, float d);
// Ellipse with half axes ab; close to the true distance near the edge, which is all coverage needs.
float Ellipse(Vec2 p, Vec2 ab);
// Any simple polygon, exact.
float Polygon(Vec2 p, std::span<const Vec2> vertices);
// Union with a rounded seam of size k.
float SmoothMin(float a, float b, float k);

} // namespace pv::assets::sdf
