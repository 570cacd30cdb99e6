/*
 * Draws through Image when a sprite is set, otherwise builds a rectangle or a triangle fan from
 * the corner radius. The stored radius is limited only while the mesh is built, so it is kept
 * whole when the node is small.
 */
#include "core/RoundedImage.h"

#include <algorithm>
#include <cmath>

namespace pv {
namespace {
constexpr int kCornerSteps = 6;
constexpr float kHalfPi = 1.57079632679489661923f;
} // namespace

void RoundedImage::SetCornerRadius(float radius) {
    radius = std::isfinite(radius) ? std::max(0.0f, radius) : 0.0f;
    if (radius == m_radius) return;
    m_radius = radius;
    SetVerticesDirty();
}

void RoundedImage::OnPopulateMesh(Mesh& mesh) {
    if (GetSprite()) {
        Image::OnPopulateMesh(mesh);
        return;
    }
    const Rect r = GetNode()->LocalRect();
    // At most half the shorter side, so that opposite arcs cannot overlap: a radius of 16 on a 100
    // x 20 rect becomes 10.
    const float radius = std::min({m_radius, r.width / 2, r.height / 2});
    const Rgba8 color = VertexColor();
    // Also catches a rect without width or height, which keeps the divisions by both below away
    // from zero.
    if (radius <= 0) {
        mesh.AddRect(r, color);
        return;
    }
    // A fan around the centre through the four rounded corners, counter-clockwise from the
    // top-right one.
    const Vec2 c = r.Center();
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({c, color, {0.5f, 0.5f}});
    const Vec2 centres[4] = {{r.x + r.width - radius, r.y + r.height - radius},
                             {r.x + radius, r.y + r.height - radius},
                             {r.x + radius, r.y + radius},
                             {r.x + r.width - radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= kCornerSteps; ++step) {
            const float angle =
                kHalfPi * (static_cast<float>(corner) + static_cast<float>(step) / kCornerSteps);
            const Vec2 p = centres[corner] + Vec2{std::cos(angle), std::sin(angle)} * radius;
            mesh.vertices.push_back({p, color, {(p.x - r.x) / r.width, 1 - (p.y - r.y) / r.height}});
        }
    }
    // The centre vertex is not counted, leaving 4 x 7 = 28 rim points; the modulo joins the last
    // one back to the first to close the fan.
    const auto rim = static_cast<std::uint32_t>(mesh.vertices.size()) - base - 1;
    for (std::uint32_t k = 0; k < rim; ++k)
        mesh.AddTriangle(base, base + 1 + k, base + 1 + (k + 1) % rim);
}

} // namespace pv
